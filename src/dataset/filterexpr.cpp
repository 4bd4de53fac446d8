#include "dataset/filterexpr.h"

#include "dataset/filterlike.h"
#include "dataset/filterparse.h"

#include <QDate>
#include <QRegularExpression>
#include <limits>
#include <vector>

namespace {

using Op = TFilterCompareOp;

// ---------------------------------------------------------------- evaluation nodes

class TNode {
public:
    virtual ~TNode() = default;
    virtual bool eval(const TFilterRecord& r) const = 0;
};
using TNodePtr = std::unique_ptr<TNode>;

class TConstNode : public TNode {
public:
    explicit TConstNode(bool v) : m_v(v) {}
    bool eval(const TFilterRecord&) const override { return m_v; }

private:
    bool m_v;
};

class TAndNode : public TNode {
public:
    explicit TAndNode(std::vector<TNodePtr> c) : m_c(std::move(c)) {}
    bool eval(const TFilterRecord& r) const override {
        for (const auto& c : m_c)
            if (!c->eval(r))
                return false;
        return true;
    }

private:
    std::vector<TNodePtr> m_c;
};

class TOrNode : public TNode {
public:
    explicit TOrNode(std::vector<TNodePtr> c) : m_c(std::move(c)) {}
    bool eval(const TFilterRecord& r) const override {
        for (const auto& c : m_c)
            if (c->eval(r))
                return true;
        return false;
    }

private:
    std::vector<TNodePtr> m_c;
};

class TNotNode : public TNode {
public:
    explicit TNotNode(TNodePtr c) : m_c(std::move(c)) {}
    bool eval(const TFilterRecord& r) const override { return !m_c->eval(r); }

private:
    TNodePtr m_c;
};

// "not like" keeps the rule that a null value matches no comparison.
class TNotLikeNode : public TNode {
public:
    TNotLikeNode(int f, TNodePtr c) : m_f(f), m_c(std::move(c)) {}
    bool eval(const TFilterRecord& r) const override { return !r.isNull(m_f) && !m_c->eval(r); }

private:
    int m_f;
    TNodePtr m_c;
};

class TIsNullNode : public TNode {
public:
    TIsNullNode(int f, bool wantNull) : m_f(f), m_wantNull(wantNull) {}
    bool eval(const TFilterRecord& r) const override { return r.isNull(m_f) == m_wantNull; }

private:
    int m_f;
    bool m_wantNull;
};

struct TCmpEq {
    template <class T> bool operator()(T a, T b) const { return a == b; }
};
struct TCmpNe {
    template <class T> bool operator()(T a, T b) const { return a != b; }
};
struct TCmpLt {
    template <class T> bool operator()(T a, T b) const { return a < b; }
};
struct TCmpGt {
    template <class T> bool operator()(T a, T b) const { return a > b; }
};
struct TCmpLe {
    template <class T> bool operator()(T a, T b) const { return a <= b; }
};
struct TCmpGe {
    template <class T> bool operator()(T a, T b) const { return a >= b; }
};

template <template <class> class N, class... A> TNodePtr makeByOp(Op op, A&&... args) {
    switch (op) {
    case Op::Eq:
        return std::make_unique<N<TCmpEq>>(std::forward<A>(args)...);
    case Op::Ne:
        return std::make_unique<N<TCmpNe>>(std::forward<A>(args)...);
    case Op::Lt:
        return std::make_unique<N<TCmpLt>>(std::forward<A>(args)...);
    case Op::Gt:
        return std::make_unique<N<TCmpGt>>(std::forward<A>(args)...);
    case Op::Le:
        return std::make_unique<N<TCmpLe>>(std::forward<A>(args)...);
    case Op::Ge:
        return std::make_unique<N<TCmpGe>>(std::forward<A>(args)...);
    }
    return nullptr;
}

// Integer, currency (raw) and boolean (0/1) fields against an exact constant.
template <class C> class TIntConstNode : public TNode {
public:
    TIntConstNode(int f, qint64 k) : m_f(f), m_k(k) {}
    bool eval(const TFilterRecord& r) const override { return !r.isNull(m_f) && C()(r.intValue(m_f), m_k); }

private:
    int m_f;
    qint64 m_k;
};

template <class C> class TBoolConstNode : public TNode {
public:
    TBoolConstNode(int f, qint64 k) : m_f(f), m_k(k) {}
    bool eval(const TFilterRecord& r) const override {
        return !r.isNull(m_f) && C()(qint64(r.intValue(m_f) != 0), m_k);
    }

private:
    int m_f;
    qint64 m_k;
};

template <class C> class TFloatConstNode : public TNode {
public:
    TFloatConstNode(int f, double k) : m_f(f), m_k(k) {}
    bool eval(const TFilterRecord& r) const override { return !r.isNull(m_f) && C()(r.floatValue(m_f), m_k); }

private:
    int m_f;
    double m_k;
};

template <class C> class TTextConstNode : public TNode {
public:
    TTextConstNode(int f, QString k, Qt::CaseSensitivity cs) : m_f(f), m_k(std::move(k)), m_cs(cs) {}
    bool eval(const TFilterRecord& r) const override {
        return !r.isNull(m_f) && C()(r.textValue(m_f).compare(m_k, m_cs), 0);
    }

private:
    int m_f;
    QString m_k;
    Qt::CaseSensitivity m_cs;
};

// Equality in code-unit order needs no ordering work: a length check rejects most records.
class TTextEqualNode : public TNode {
public:
    TTextEqualNode(int f, QString k, bool equal) : m_f(f), m_k(std::move(k)), m_equal(equal) {}
    bool eval(const TFilterRecord& r) const override {
        if (r.isNull(m_f))
            return false;
        const QStringView v = r.textValue(m_f);
        return (v.size() == m_k.size() && v == m_k) == m_equal;
    }

private:
    int m_f;
    QString m_k;
    bool m_equal;
};

// Field against field. Numbers of different kinds meet as ten-thousandths (exact) or, when a
// float is involved, as long double.
template <class C> class TIntIntNode : public TNode {
public:
    TIntIntNode(int a, qint64 mulA, int b, qint64 mulB) : m_a(a), m_b(b), m_mulA(mulA), m_mulB(mulB) {}
    bool eval(const TFilterRecord& r) const override {
        if (r.isNull(m_a) || r.isNull(m_b))
            return false;
        return C()(__int128(r.intValue(m_a)) * m_mulA, __int128(r.intValue(m_b)) * m_mulB);
    }

private:
    int m_a, m_b;
    qint64 m_mulA, m_mulB;
};

enum class TNumRead { Int, Scaled, Float };

template <class C> class TNumNumNode : public TNode {
public:
    TNumNumNode(int a, TNumRead ra, int b, TNumRead rb) : m_a(a), m_b(b), m_ra(ra), m_rb(rb) {}
    bool eval(const TFilterRecord& r) const override {
        if (r.isNull(m_a) || r.isNull(m_b))
            return false;
        return C()(read(r, m_a, m_ra), read(r, m_b, m_rb));
    }

private:
    static long double read(const TFilterRecord& r, int f, TNumRead how) {
        switch (how) {
        case TNumRead::Int:
            return (long double)r.intValue(f);
        case TNumRead::Scaled:
            return (long double)r.intValue(f) / 10000.0L;
        case TNumRead::Float:
            break;
        }
        return r.floatValue(f);
    }
    int m_a, m_b;
    TNumRead m_ra, m_rb;
};

template <class C> class TBoolBoolNode : public TNode {
public:
    TBoolBoolNode(int a, int b) : m_a(a), m_b(b) {}
    bool eval(const TFilterRecord& r) const override {
        if (r.isNull(m_a) || r.isNull(m_b))
            return false;
        return C()(int(r.intValue(m_a) != 0), int(r.intValue(m_b) != 0));
    }

private:
    int m_a, m_b;
};

template <class C> class TTextTextNode : public TNode {
public:
    TTextTextNode(int a, int b, Qt::CaseSensitivity cs) : m_a(a), m_b(b), m_cs(cs) {}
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
class TLikeConstNode : public TNode {
public:
    enum Shape { Exact, Prefix, Suffix, Contains, General };
    TLikeConstNode(int f, Shape shape, QString part, QString pattern, Qt::CaseSensitivity cs)
        : m_f(f), m_shape(shape), m_part(std::move(part)), m_pattern(std::move(pattern)), m_cs(cs) {}
    bool eval(const TFilterRecord& r) const override {
        if (r.isNull(m_f))
            return false;
        const QStringView v = r.textValue(m_f);
        switch (m_shape) {
        case Exact:
            return v.compare(m_part, m_cs) == 0;
        case Prefix:
            return v.startsWith(m_part, m_cs);
        case Suffix:
            return v.endsWith(m_part, m_cs);
        case Contains:
            return v.contains(m_part, m_cs);
        case General:
            break;
        }
        return filterLikeMatch(v, m_pattern, m_cs == Qt::CaseInsensitive);
    }

private:
    int m_f;
    Shape m_shape;
    QString m_part;
    QString m_pattern;
    Qt::CaseSensitivity m_cs;
};

class TLikeFieldNode : public TNode {
public:
    TLikeFieldNode(int f, int p, bool ci) : m_f(f), m_p(p), m_ci(ci) {}
    bool eval(const TFilterRecord& r) const override {
        return !r.isNull(m_f) && !r.isNull(m_p) && filterLikeMatch(r.textValue(m_f), r.textValue(m_p), m_ci);
    }

private:
    int m_f, m_p;
    bool m_ci;
};

class TCompiledFilter : public TFilterExpr {
public:
    explicit TCompiledFilter(TNodePtr root) : m_root(std::move(root)) {}
    bool matches(const TFilterRecord& record) const override { return m_root->eval(record); }

private:
    TNodePtr m_root;
};

// ---------------------------------------------------------------- literals

// What a comparison with a field reads: the class decides the node and the literal's form.
enum class TValueClass { Text, Int, Currency, Float, Date, Bool, Blob };

bool classOf(TFieldType type, TValueClass& out) {
    switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        out = TValueClass::Text;
        return true;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        out = TValueClass::Int;
        return true;
    case ftCurrency:
    case ftBCD:
        out = TValueClass::Currency;
        return true;
    case ftFloat:
        out = TValueClass::Float;
        return true;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        out = TValueClass::Date;
        return true;
    case ftBoolean:
        out = TValueClass::Bool;
        return true;
    case ftBlob:
        out = TValueClass::Blob;
        return true;
    case ftUnknown:
        break;
    }
    return false;
}

bool isDecimalText(QStringView s) {
    int i = 0;
    const int n = int(s.size());
    if (i < n && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    int digits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            ++i;
            ++digits;
        }
    }
    return i == n && digits > 0;
}

// A decimal constant scaled to an integer field's unit. Digits beyond the unit leave a fraction:
// the constant then lies strictly between floor and floor + 1.
struct TScaledConst {
    enum Kind { Exact, Fraction, Above, Below } kind = Exact;
    qint64 floor = 0;
};

TScaledConst scaleDecimal(QStringView s, int decimals) {
    bool negative = false;
    int i = 0;
    if (s[0] == u'-' || s[0] == u'+') {
        negative = s[0] == u'-';
        ++i;
    }
    const __int128 limit = __int128(std::numeric_limits<qint64>::max()) + 1;
    __int128 v = 0;
    bool huge = false;
    bool rest = false;
    auto addDigit = [&](int d) {
        if (!huge) {
            v = v * 10 + d;
            huge = v > limit;
        }
    };
    for (; i < s.size() && s[i] != u'.'; ++i)
        addDigit(s[i].unicode() - '0');
    int taken = 0;
    if (i < s.size())
        ++i;
    for (; i < s.size(); ++i) {
        if (taken < decimals) {
            addDigit(s[i].unicode() - '0');
            ++taken;
        } else if (s[i] != u'0') {
            rest = true;
        }
    }
    for (; taken < decimals; ++taken)
        addDigit(0);
    TScaledConst c;
    if (negative) {
        v = -v;
        if (rest)
            v -= 1;
    }
    if (huge || v > std::numeric_limits<qint64>::max()) {
        c.kind = negative ? TScaledConst::Below : TScaledConst::Above;
        return c;
    }
    if (v < std::numeric_limits<qint64>::min()) {
        c.kind = TScaledConst::Below;
        return c;
    }
    c.floor = qint64(v);
    c.kind = rest ? TScaledConst::Fraction : TScaledConst::Exact;
    return c;
}

// yyyy-mm-dd with an optional time hh:nn[:ss] after a blank or "T", or the time alone.
bool readIsoDate(const QString& text, double& out) {
    static const QRegularExpression dateTime(
        QStringLiteral(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:(?:\s+|T)(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    static const QRegularExpression timeOnly(QStringLiteral(R"(^\s*(\d{1,2}):(\d{2})(?::(\d{2}))?\s*$)"));
    qint64 days = 0;
    int h = 0, n = 0, sec = 0;
    QRegularExpressionMatch m = dateTime.match(text);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid())
            return false;
        days = d.toJulianDay() - QDate(1899, 12, 30).toJulianDay();
        h = m.captured(4).toInt();
        n = m.captured(5).toInt();
        sec = m.captured(6).toInt();
    } else {
        m = timeOnly.match(text);
        if (!m.hasMatch())
            return false;
        h = m.captured(1).toInt();
        n = m.captured(2).toInt();
        sec = m.captured(3).toInt();
    }
    if (h > 23 || n > 59 || sec > 59)
        return false;
    const double fraction = (h * 3600 + n * 60 + sec) / 86400.0;
    // Before the epoch the day counts down while the time of day still counts up.
    out = days < 0 ? double(days) - fraction : double(days) + fraction;
    return true;
}

// ---------------------------------------------------------------- compiler

class TFilterCompiler {
public:
    explicit TFilterCompiler(const TFilterOptions& options)
        : m_options(options), m_cs(options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) {}

    TNodePtr compile(const TFilterSyntax& s) {
        switch (s.kind) {
        case TFilterSyntax::Or:
        case TFilterSyntax::And: {
            std::vector<TNodePtr> children;
            children.reserve(s.children.size());
            for (const auto& c : s.children)
                children.push_back(compile(*c));
            if (s.kind == TFilterSyntax::Or)
                return std::make_unique<TOrNode>(std::move(children));
            return std::make_unique<TAndNode>(std::move(children));
        }
        case TFilterSyntax::Not:
            return std::make_unique<TNotNode>(compile(*s.children[0]));
        case TFilterSyntax::Compare:
            return compileCompare(s);
        case TFilterSyntax::Like:
            return compileLike(s);
        case TFilterSyntax::IsNull: {
            if (s.left.kind != TFilterOperand::Field)
                fail(s.left.position, QStringLiteral("Feldname vor 'is' erwartet"));
            return std::make_unique<TIsNullNode>(resolve(s.left).index, !s.negated);
        }
        case TFilterSyntax::Value:
            return compileValue(s);
        }
        fail(s.position, QStringLiteral("unbekannter Ausdruck"));
    }

private:
    const TFilterOptions& m_options;
    Qt::CaseSensitivity m_cs;

    struct TResolved {
        int index = -1;
        TValueClass cls = TValueClass::Text;
        QString name;
    };

    [[noreturn]] static void fail(int position, const QString& detail) {
        throw EFilterError(filterErrorText(position, detail), position);
    }

    TResolved resolve(const TFilterOperand& o) const {
        TFilterField field;
        const QString name = o.text.trimmed();
        if (!m_options.resolveField || !m_options.resolveField(name, field) || field.index < 0)
            fail(o.position, QStringLiteral("unbekanntes Feld '%1'").arg(name));
        TResolved r;
        r.index = field.index;
        r.name = name;
        if (!classOf(field.type, r.cls))
            fail(o.position, QStringLiteral("Feld '%1' hat einen unbekannten Typ").arg(name));
        return r;
    }

    TNodePtr compileValue(const TFilterSyntax& s) {
        if (s.left.kind == TFilterOperand::Bool)
            return std::make_unique<TConstNode>(s.left.value);
        if (s.left.kind == TFilterOperand::Field) {
            const TResolved f = resolve(s.left);
            if (f.cls == TValueClass::Bool)
                return std::make_unique<TBoolConstNode<TCmpEq>>(f.index, 1);
            fail(s.left.position, QStringLiteral("Vergleich fehlt nach Feld '%1'").arg(f.name));
        }
        fail(s.left.position, QStringLiteral("Vergleich erwartet"));
    }

    static Op mirrored(Op op) {
        switch (op) {
        case Op::Lt:
            return Op::Gt;
        case Op::Gt:
            return Op::Lt;
        case Op::Le:
            return Op::Ge;
        case Op::Ge:
            return Op::Le;
        default:
            return op;
        }
    }

    TNodePtr compileCompare(const TFilterSyntax& s) {
        const bool leftField = s.left.kind == TFilterOperand::Field;
        const bool rightField = s.right.kind == TFilterOperand::Field;
        if (leftField && rightField)
            return compileFieldField(resolve(s.left), s.op, resolve(s.right), s.position);
        if (leftField)
            return compileFieldConst(resolve(s.left), s.op, s.right);
        if (rightField)
            return compileFieldConst(resolve(s.right), mirrored(s.op), s.left);
        fail(s.position, QStringLiteral("ein Vergleich braucht ein Feld"));
    }

    TNodePtr compileFieldField(const TResolved& a, Op op, const TResolved& b, int position) {
        auto isNumber = [](TValueClass c) {
            return c == TValueClass::Int || c == TValueClass::Currency || c == TValueClass::Float;
        };
        if (a.cls == TValueClass::Text && b.cls == TValueClass::Text)
            return makeByOp<TTextTextNode>(op, a.index, b.index, m_cs);
        if (a.cls == TValueClass::Bool && b.cls == TValueClass::Bool)
            return makeByOp<TBoolBoolNode>(op, a.index, b.index);
        if (a.cls == TValueClass::Date && b.cls == TValueClass::Date)
            return makeByOp<TNumNumNode>(op, a.index, TNumRead::Float, b.index, TNumRead::Float);
        if (isNumber(a.cls) && isNumber(b.cls)) {
            if (a.cls != TValueClass::Float && b.cls != TValueClass::Float) {
                // Both exact: bring an integer up to ten-thousandths when the other is currency.
                const qint64 mulA = a.cls == TValueClass::Int && b.cls == TValueClass::Currency ? 10000 : 1;
                const qint64 mulB = b.cls == TValueClass::Int && a.cls == TValueClass::Currency ? 10000 : 1;
                return makeByOp<TIntIntNode>(op, a.index, mulA, b.index, mulB);
            }
            auto how = [](TValueClass c) {
                return c == TValueClass::Int        ? TNumRead::Int
                       : c == TValueClass::Currency ? TNumRead::Scaled
                                                    : TNumRead::Float;
            };
            return makeByOp<TNumNumNode>(op, a.index, how(a.cls), b.index, how(b.cls));
        }
        fail(position, QStringLiteral("Felder '%1' und '%2' sind nicht vergleichbar").arg(a.name, b.name));
    }

    [[noreturn]] static void unfit(const TResolved& f, const TFilterOperand& v) {
        fail(v.position, QStringLiteral("Wert '%1' passt nicht zum Feld '%2'").arg(v.text, f.name));
    }

    static TNodePtr notNull(int f) { return std::make_unique<TIsNullNode>(f, false); }

    TNodePtr compileFieldConst(const TResolved& f, Op op, const TFilterOperand& v) {
        if (v.kind == TFilterOperand::Null) {
            // "= null" and "<> null" are what the filter builders write for an empty value.
            if (op == Op::Eq || op == Op::Ne)
                return std::make_unique<TIsNullNode>(f.index, op == Op::Eq);
            fail(v.position, QStringLiteral("null nur mit '=' oder '<>' vergleichbar"));
        }
        switch (f.cls) {
        case TValueClass::Text: {
            if (v.kind != TFilterOperand::Text && v.kind != TFilterOperand::Number)
                unfit(f, v);
            if (m_cs == Qt::CaseSensitive && (op == Op::Eq || op == Op::Ne))
                return std::make_unique<TTextEqualNode>(f.index, v.text, op == Op::Eq);
            return makeByOp<TTextConstNode>(op, f.index, v.text, m_cs);
        }
        case TValueClass::Int:
        case TValueClass::Currency: {
            const QString text = v.text.trimmed();
            if ((v.kind != TFilterOperand::Number && v.kind != TFilterOperand::Text) || !isDecimalText(text))
                unfit(f, v);
            return compileScaled(f.index, op, scaleDecimal(text, f.cls == TValueClass::Currency ? 4 : 0));
        }
        case TValueClass::Float: {
            const QString text = v.text.trimmed();
            if ((v.kind != TFilterOperand::Number && v.kind != TFilterOperand::Text) || !isDecimalText(text))
                unfit(f, v);
            return makeByOp<TFloatConstNode>(op, f.index, decimalToDouble(text));
        }
        case TValueClass::Date: {
            double days = 0;
            if (v.kind == TFilterOperand::Number)
                days = decimalToDouble(v.text);
            else if (v.kind != TFilterOperand::Text || !readDate(v.text, days))
                fail(v.position,
                     QStringLiteral("'%1' ist kein gültiges Datum für Feld '%2'").arg(v.text, f.name));
            return makeByOp<TFloatConstNode>(op, f.index, days);
        }
        case TValueClass::Bool: {
            bool value = false;
            if (!readBool(v, value))
                unfit(f, v);
            return makeByOp<TBoolConstNode>(op, f.index, qint64(value ? 1 : 0));
        }
        case TValueClass::Blob:
            break;
        }
        fail(v.position, QStringLiteral("Feld '%1' ist nicht vergleichbar").arg(f.name));
    }

    static TNodePtr compileScaled(int f, Op op, const TScaledConst& c) {
        switch (c.kind) {
        case TScaledConst::Exact:
            return makeByOp<TIntConstNode>(op, f, c.floor);
        case TScaledConst::Fraction:
            // floor < constant < floor + 1 in the field's unit.
            switch (op) {
            case Op::Eq:
                return std::make_unique<TConstNode>(false);
            case Op::Ne:
                return notNull(f);
            case Op::Gt:
            case Op::Ge:
                return std::make_unique<TIntConstNode<TCmpGt>>(f, c.floor);
            case Op::Lt:
            case Op::Le:
                return std::make_unique<TIntConstNode<TCmpLe>>(f, c.floor);
            }
            break;
        case TScaledConst::Above:
        case TScaledConst::Below: {
            const bool fieldBelow = c.kind == TScaledConst::Above;
            const bool holds = op == Op::Ne ||
                               (fieldBelow ? (op == Op::Lt || op == Op::Le) : (op == Op::Gt || op == Op::Ge));
            if (holds)
                return notNull(f);
            return std::make_unique<TConstNode>(false);
        }
        }
        return std::make_unique<TConstNode>(false);
    }

    static double decimalToDouble(const QString& text) {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok)
            return d;
        return text.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    }

    bool readDate(const QString& text, double& out) const {
        if (m_options.readDate && m_options.readDate(text, out))
            return true;
        return readIsoDate(text, out);
    }

    static bool readBool(const TFilterOperand& v, bool& out) {
        if (v.kind == TFilterOperand::Bool) {
            out = v.value;
            return true;
        }
        if (v.kind != TFilterOperand::Number && v.kind != TFilterOperand::Text)
            return false;
        const QString text = v.text.trimmed();
        if (v.kind == TFilterOperand::Text) {
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                out = true;
                return true;
            }
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                out = false;
                return true;
            }
        }
        if (!isDecimalText(text))
            return false;
        // -1 is the stored form of true; any value other than zero counts as true.
        out = scaleDecimal(text, 0).kind != TScaledConst::Exact || scaleDecimal(text, 0).floor != 0;
        return true;
    }

    TNodePtr compileLike(const TFilterSyntax& s) {
        if (s.left.kind != TFilterOperand::Field)
            fail(s.left.position, QStringLiteral("Feldname vor 'like' erwartet"));
        const TResolved f = resolve(s.left);
        if (f.cls != TValueClass::Text)
            fail(s.left.position, QStringLiteral("'like' braucht ein Textfeld, '%1' ist keines").arg(f.name));
        TNodePtr node;
        if (s.right.kind == TFilterOperand::Field) {
            const TResolved p = resolve(s.right);
            if (p.cls != TValueClass::Text)
                fail(s.right.position, QStringLiteral("'like' braucht ein Textmuster"));
            node = std::make_unique<TLikeFieldNode>(f.index, p.index, m_cs == Qt::CaseInsensitive);
        } else if (s.right.kind == TFilterOperand::Text || s.right.kind == TFilterOperand::Number) {
            node = compileLikePattern(f.index, s.right.text);
        } else {
            fail(s.right.position, QStringLiteral("'like' braucht ein Textmuster"));
        }
        if (s.negated)
            return std::make_unique<TNotLikeNode>(f.index, std::move(node));
        return node;
    }

    TNodePtr compileLikePattern(int f, const QString& pattern) {
        if (pattern.contains(u'_'))
            return std::make_unique<TLikeConstNode>(f, TLikeConstNode::General, QString(), pattern, m_cs);
        const int first = int(pattern.indexOf(u'%'));
        if (first < 0)
            return std::make_unique<TLikeConstNode>(f, TLikeConstNode::Exact, pattern, pattern, m_cs);
        // Trim runs of "%" at both ends; what is left decides the shape.
        int lead = 0;
        while (lead < pattern.size() && pattern[lead] == u'%')
            ++lead;
        if (lead == pattern.size())
            return notNull(f);
        int trail = 0;
        while (pattern[pattern.size() - 1 - trail] == u'%')
            ++trail;
        const QString core = pattern.mid(lead, pattern.size() - lead - trail);
        TLikeConstNode::Shape shape = TLikeConstNode::General;
        if (!core.contains(u'%'))
            shape = lead && trail ? TLikeConstNode::Contains
                    : lead        ? TLikeConstNode::Suffix
                                  : TLikeConstNode::Prefix;
        return std::make_unique<TLikeConstNode>(f, shape, core, pattern, m_cs);
    }
};

} // namespace

std::unique_ptr<TFilterExpr> TFilterExpr::compile(const QString& text, const TFilterOptions& options) {
    if (text.trimmed().isEmpty())
        return std::make_unique<TCompiledFilter>(std::make_unique<TConstNode>(true));
    const std::unique_ptr<TFilterSyntax> tree = parseFilter(text, maxDepth());
    TFilterCompiler compiler(options);
    return std::make_unique<TCompiledFilter>(compiler.compile(*tree));
}
