// The evaluation nodes of compiled filter expressions: one small class per operation and value
// kind, chosen at compile time, so that evaluating a record does no type dispatch and no
// allocation. Internal to the filter compiler.
#pragma once

#include "dataset/filterexpr.h"
#include "dataset/filterlike.h"
#include "dataset/filterparse_p.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// A condition over one record: eval is true when the record passes. cost is a rough relative
// price of one eval (1 = a number or null test), used to try cheap conditions first.
class TFilterNode {
public:
    virtual ~TFilterNode() = default;
    virtual bool eval(const TFilterRecord& r) const = 0;
    // Base price for a single number or null test; text and pattern nodes override it with values
    // from 2 to 5.
    virtual int cost() const { return 1; }
};
using TFilterNodePtr = std::unique_ptr<TFilterNode>;

// Conditions have no side effects, so "and" and "or" may test them in any order: cheap ones
// first lets the chain stop before reading texts.
inline int orderByCost(std::vector<TFilterNodePtr>& c) {
    // stable_sort keeps the written order among conditions of equal cost; the sum becomes the
    // parent's own cost, so a nested and/or ranks among its siblings by its whole price.
    std::stable_sort(c.begin(), c.end(),
                     [](const TFilterNodePtr& a, const TFilterNodePtr& b) { return a->cost() < b->cost(); });
    int total = 0;
    for (const auto& n : c)
        total += n->cost();
    return total;
}

class TFilterConstNode : public TFilterNode {
public:
    explicit TFilterConstNode(bool v) : m_v(v) {}
    bool eval(const TFilterRecord&) const override { return m_v; }

private:
    // Returned for every record.
    bool m_v;
};

class TFilterAndNode : public TFilterNode {
public:
    // Sorts the children cheapest first once, at construction.
    explicit TFilterAndNode(std::vector<TFilterNodePtr> c) : m_c(std::move(c)) { m_cost = orderByCost(m_c); }
    int cost() const override { return m_cost; }
    // Stops at the first false condition; with no conditions the result is true.
    bool eval(const TFilterRecord& r) const override {
        for (const auto& c : m_c)
            if (!c->eval(r))
                return false;
        return true;
    }

private:
    std::vector<TFilterNodePtr> m_c;
    // Sum of the children's costs, fixed at construction.
    int m_cost = 0;
};

class TFilterOrNode : public TFilterNode {
public:
    explicit TFilterOrNode(std::vector<TFilterNodePtr> c) : m_c(std::move(c)) { m_cost = orderByCost(m_c); }
    int cost() const override { return m_cost; }
    // Stops at the first true condition; with no conditions the result is false.
    bool eval(const TFilterRecord& r) const override {
        for (const auto& c : m_c)
            if (c->eval(r))
                return true;
        return false;
    }

private:
    std::vector<TFilterNodePtr> m_c;
    // Sum of the children's costs, fixed at construction.
    int m_cost = 0;
};

class TFilterNotNode : public TFilterNode {
public:
    explicit TFilterNotNode(TFilterNodePtr c) : m_c(std::move(c)) {}
    bool eval(const TFilterRecord& r) const override { return !m_c->eval(r); }
    // Negation adds no work, so it takes its child's price.
    int cost() const override { return m_c->cost(); }

private:
    TFilterNodePtr m_c;
};

// "not like" keeps the rule that a comparison with a null is false: a null value, and a null
// pattern field (p >= 0), make it false as they make "like" false.
class TFilterNotLikeNode : public TFilterNode {
public:
    TFilterNotLikeNode(int f, int p, TFilterNodePtr c) : m_f(f), m_p(p), m_c(std::move(c)) {}
    bool eval(const TFilterRecord& r) const override {
        // Example: a null value gives false here, while a plain TFilterNotNode over "like" would
        // give true. A negative m_p means the pattern has no field, so there is no pattern null to
        // test.
        return !r.isNull(m_f) && (m_p < 0 || !r.isNull(m_p)) && !m_c->eval(r);
    }
    int cost() const override { return m_c->cost(); }

private:
    int m_f;
    int m_p;
    TFilterNodePtr m_c;
};

class TFilterIsNullNode : public TFilterNode {
public:
    TFilterIsNullNode(int f, bool wantNull) : m_f(f), m_wantNull(wantNull) {}
    // With wantNull false this is "is not null".
    bool eval(const TFilterRecord& r) const override { return r.isNull(m_f) == m_wantNull; }

private:
    int m_f;
    bool m_wantNull;
};

struct TFilterCmpEq {
    template <class T> bool operator()(T a, T b) const { return a == b; }
};
struct TFilterCmpNe {
    template <class T> bool operator()(T a, T b) const { return a != b; }
};
struct TFilterCmpLt {
    template <class T> bool operator()(T a, T b) const { return a < b; }
};
struct TFilterCmpGt {
    template <class T> bool operator()(T a, T b) const { return a > b; }
};
struct TFilterCmpLe {
    template <class T> bool operator()(T a, T b) const { return a <= b; }
};
struct TFilterCmpGe {
    template <class T> bool operator()(T a, T b) const { return a >= b; }
};

// Maps the runtime operator onto one instantiation of the node template N, so the comparison is
// fixed before evaluation; args go to N's constructor. nullptr comes only from a value outside the
// six enumerators.
template <template <class> class N, class... A>
inline TFilterNodePtr makeFilterNode(TFilterCompareOp op, A&&... args) {
    switch (op) {
    case TFilterCompareOp::Eq:
        return std::make_unique<N<TFilterCmpEq>>(std::forward<A>(args)...);
    case TFilterCompareOp::Ne:
        return std::make_unique<N<TFilterCmpNe>>(std::forward<A>(args)...);
    case TFilterCompareOp::Lt:
        return std::make_unique<N<TFilterCmpLt>>(std::forward<A>(args)...);
    case TFilterCompareOp::Gt:
        return std::make_unique<N<TFilterCmpGt>>(std::forward<A>(args)...);
    case TFilterCompareOp::Le:
        return std::make_unique<N<TFilterCmpLe>>(std::forward<A>(args)...);
    case TFilterCompareOp::Ge:
        return std::make_unique<N<TFilterCmpGe>>(std::forward<A>(args)...);
    }
    return nullptr;
}

// Integer, currency (raw) and boolean (0/1) fields against an exact constant.
template <class C> class TFilterIntConstNode : public TFilterNode {
public:
    TFilterIntConstNode(int f, qint64 k) : m_f(f), m_k(k) {}
    // The null test runs first, so a null value never reaches C; e.g. Lt with m_k 5 passes a
    // stored 3 and fails a null.
    bool eval(const TFilterRecord& r) const override { return !r.isNull(m_f) && C()(r.intValue(m_f), m_k); }

private:
    int m_f;
    qint64 m_k;
};

template <class C> class TFilterBoolConstNode : public TFilterNode {
public:
    TFilterBoolConstNode(int f, qint64 k) : m_f(f), m_k(k) {}
    bool eval(const TFilterRecord& r) const override {
        // Any nonzero stored value counts as 1, so -1 and 1 both compare as true; e.g. a stored -1
        // against m_k 1 with Eq passes.
        return !r.isNull(m_f) && C()(qint64(r.intValue(m_f) != 0), m_k);
    }

private:
    int m_f;
    qint64 m_k;
};

template <class C> class TFilterFloatConstNode : public TFilterNode {
public:
    TFilterFloatConstNode(int f, double k) : m_f(f), m_k(k) {}
    bool eval(const TFilterRecord& r) const override { return !r.isNull(m_f) && C()(r.floatValue(m_f), m_k); }

private:
    int m_f;
    double m_k;
};

template <class C> class TFilterTextConstNode : public TFilterNode {
public:
    TFilterTextConstNode(int f, QString k, Qt::CaseSensitivity cs) : m_f(f), m_k(std::move(k)), m_cs(cs) {}
    int cost() const override { return 2; }
    bool eval(const TFilterRecord& r) const override {
        // compare yields a sign and C tests it against 0: Lt passes when the field text orders
        // before m_k under m_cs.
        return !r.isNull(m_f) && C()(r.textValue(m_f).compare(QStringView(m_k), m_cs), 0);
    }

private:
    int m_f;
    QString m_k;
    Qt::CaseSensitivity m_cs;
};

// Equality in code-unit order needs no ordering work: a length check rejects most records.
class TFilterTextEqualNode : public TFilterNode {
public:
    TFilterTextEqualNode(int f, QString k, bool equal) : m_f(f), m_k(std::move(k)), m_equal(equal) {}
    int cost() const override { return 2; }
    bool eval(const TFilterRecord& r) const override {
        if (r.isNull(m_f))
            return false;
        const TTextView v = r.textValue(m_f);
        // Different lengths fail before any unit is read; m_equal false turns the test into "<>",
        // and then a differing length passes.
        return (v.size() == m_k.size() && v.sameUnits(0, QStringView(m_k))) == m_equal;
    }

private:
    int m_f;
    QString m_k;
    bool m_equal;
};

// Field against field. Numbers of different kinds meet as ten-thousandths (exact) or, when a
// float is involved, as long double.
template <class C> class TFilterIntIntNode : public TFilterNode {
public:
    TFilterIntIntNode(int a, qint64 mulA, int b, qint64 mulB) : m_a(a), m_b(b), m_mulA(mulA), m_mulB(mulB) {}
    bool eval(const TFilterRecord& r) const override {
        if (r.isNull(m_a) || r.isNull(m_b))
            return false;
        // Each side is scaled to a common unit before comparing; e.g. an integer 3 with mulA 10000
        // against a currency raw 30000 with mulB 1 is equal. __int128 holds any product of two
        // 64-bit values, so scaling cannot overflow.
        return C()(__int128(r.intValue(m_a)) * m_mulA, __int128(r.intValue(m_b)) * m_mulB);
    }

private:
    int m_a, m_b;
    qint64 m_mulA, m_mulB;
};

// How TFilterNumNumNode reads one side: Int as is, Scaled as a currency raw count divided by
// 10000, Float through floatValue.
enum class TFilterNumRead { Int, Scaled, Float };

template <class C> class TFilterNumNumNode : public TFilterNode {
public:
    TFilterNumNumNode(int a, TFilterNumRead ra, int b, TFilterNumRead rb)
        : m_a(a), m_b(b), m_ra(ra), m_rb(rb) {}
    bool eval(const TFilterRecord& r) const override {
        if (r.isNull(m_a) || r.isNull(m_b))
            return false;
        return C()(read(r, m_a, m_ra), read(r, m_b, m_rb));
    }

private:
    static long double read(const TFilterRecord& r, int f, TFilterNumRead how) {
        switch (how) {
        case TFilterNumRead::Int:
            return (long double)r.intValue(f);
        case TFilterNumRead::Scaled:
            // Example: a raw 12345 reads as 1.2345.
            return (long double)r.intValue(f) / 10000.0L;
        case TFilterNumRead::Float:
            break;
        }
        // Float breaks out of the switch to land here, widening the double to long double.
        return r.floatValue(f);
    }
    int m_a, m_b;
    TFilterNumRead m_ra, m_rb;
};

template <class C> class TFilterBoolBoolNode : public TFilterNode {
public:
    TFilterBoolBoolNode(int a, int b) : m_a(a), m_b(b) {}
    bool eval(const TFilterRecord& r) const override {
        if (r.isNull(m_a) || r.isNull(m_b))
            return false;
        // Both sides are reduced to 0/1 first, so a stored -1 and a stored 1 compare equal.
        return C()(int(r.intValue(m_a) != 0), int(r.intValue(m_b) != 0));
    }

private:
    int m_a, m_b;
};

template <class C> class TFilterTextTextNode : public TFilterNode {
public:
    TFilterTextTextNode(int a, int b, Qt::CaseSensitivity cs) : m_a(a), m_b(b), m_cs(cs) {}
    // Reads two texts per record, dearer than a text against a constant.
    int cost() const override { return 3; }
    bool eval(const TFilterRecord& r) const override {
        if (r.isNull(m_a) || r.isNull(m_b))
            return false;
        return C()(r.textValue(m_a).compare(r.textValue(m_b), m_cs), 0);
    }

private:
    int m_a, m_b;
    Qt::CaseSensitivity m_cs;
};

// "like" with a constant pattern: the common shapes become plain text operations.
class TFilterLikeConstNode : public TFilterNode {
public:
    // Exact, Prefix, Suffix and Contains test m_part, a plain literal, with text calls; General
    // runs the full matcher on m_pattern. E.g. Prefix with part "ab" accepts what "ab%" accepts.
    enum Shape { Exact, Prefix, Suffix, Contains, General };
    TFilterLikeConstNode(int f, Shape shape, QString part, QString pattern, Qt::CaseSensitivity cs)
        : m_f(f), m_shape(shape), m_part(std::move(part)), m_pattern(std::move(pattern)), m_cs(cs) {}
    // General pays for the wildcard matcher, the other shapes only for one text scan.
    int cost() const override { return m_shape == General ? 4 : 2; }
    bool eval(const TFilterRecord& r) const override {
        if (r.isNull(m_f))
            return false;
        const TTextView v = r.textValue(m_f);
        const QStringView part(m_part);
        // Case-sensitive is code-unit equality, compared inline (see TTextView::sameUnits).
        switch (m_shape) {
        case Exact:
            // Case-sensitive Exact checks the length first and then the units; case-insensitive
            // goes through compare under m_cs.
            return m_cs == Qt::CaseSensitive ? v.size() == part.size() && v.sameUnits(0, part)
                                             : v.compare(part, m_cs) == 0;
        case Prefix:
            return v.startsWith(part, m_cs);
        case Suffix:
            return v.endsWith(part, m_cs);
        case Contains:
            return v.contains(part, m_cs);
        case General:
            break;
        }
        // Only General gets here; the matcher folds case itself when m_cs is case-insensitive.
        return filterLikeMatch(v, QStringView(m_pattern), m_cs == Qt::CaseInsensitive);
    }

private:
    int m_f;
    Shape m_shape;
    QString m_part;
    QString m_pattern;
    Qt::CaseSensitivity m_cs;
};

class TFilterLikeFieldNode : public TFilterNode {
public:
    TFilterLikeFieldNode(int f, int p, bool ci) : m_f(f), m_p(p), m_ci(ci) {}
    // Highest price: both texts are read and the pattern has no precomputed shape, so every record
    // runs the full matcher.
    int cost() const override { return 5; }
    bool eval(const TFilterRecord& r) const override {
        // A null value or a null pattern field gives false, the same null rule that
        // TFilterNotLikeNode keeps for "not like".
        return !r.isNull(m_f) && !r.isNull(m_p) && filterLikeMatch(r.textValue(m_f), r.textValue(m_p), m_ci);
    }

private:
    int m_f, m_p;
    bool m_ci;
};
