/*
 * Turns the text of a report expression into a tree of nodes and defines how each node computes
 * its value from a ReportEvalContext. Parser walks the tokens from tokenizeReportExpr by recursive
 * descent and builds one node for each constant, field, variable, call or operator. Each SUM it
 * meets is appended to the caller's aggregate list, and its node keeps that list index.
 * parseReportExpr wraps the parser so that a failed parse rolls the list back. Errors found during
 * evaluation carry position 0, because the tree no longer knows where a node stood in the text.
 */
#include "report/exprparse_p.h"

#include "report/exprtoken_p.h"
#include "report/report.h"
#include "report/reporterror_p.h"

#include <cmath>

namespace {

[[noreturn]] void fail(const QString& detail) {
    throw EReportError{detail, 0};
}

// An invalid or null value counts as 0, so an empty field in arithmetic acts as zero. Any value
// that will not convert to a double stops evaluation with an error naming its text.
double toNumber(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("Zahl erwartet statt \"%1\"").arg(reportValueText(v)));
    return d;
}

class ConstNode : public ReportExprNode {
public:
    explicit ConstNode(QVariant v) : m_v(std::move(v)) {}
    QVariant eval(ReportEvalContext&) const override { return m_v; }

private:
    QVariant m_v;
};

class FieldNode : public ReportExprNode {
public:
    FieldNode(QString source, QString field) : m_source(std::move(source)), m_field(std::move(field)) {
        // The key is lower-cased to match how ctx.sources is keyed, while m_source keeps the
        // spelling for the error messages.
        m_key = m_source.toLower();
    }
    QVariant eval(ReportEvalContext& ctx) const override {
        ReportDataSource* src = ctx.sources.value(m_key);
        if (!src)
            fail(QStringLiteral("Datenquelle \"%1\" nicht gefunden").arg(m_source));
        if (!src->hasField(m_field))
            fail(QStringLiteral("Feld \"%1\" in \"%2\" nicht gefunden").arg(m_field, m_source));
        return src->value(m_field);
    }

private:
    QString m_source;
    QString m_key;
    QString m_field;
};

enum class Variable { Date, Time, Page, TotalPages, Line };

class VariableNode : public ReportExprNode {
public:
    explicit VariableNode(Variable v) : m_v(v) {}
    QVariant eval(ReportEvalContext& ctx) const override {
        switch (m_v) {
        case Variable::Date:
            return QVariant(ctx.start.date());
        case Variable::Time:
            return QVariant(ctx.start.time());
        case Variable::Page:
            return QVariant(ctx.page);
        case Variable::TotalPages:
            return QVariant(ctx.totalPages);
        case Variable::Line:
            return QVariant(ctx.line);
        }
        return QVariant();
    }

private:
    Variable m_v;
};

class SumNode : public ReportExprNode {
public:
    SumNode(ReportExprPtr argument, int index) : m_argument(std::move(argument)), m_index(index) {}
    const ReportExprNode* argument() const { return m_argument.get(); }
    QVariant eval(ReportEvalContext& ctx) const override {
        // An index beyond ctx.sums, for example when the context holds no totals, gives null
        // instead of reading out of range.
        if (m_index >= int(ctx.sums.size()))
            return QVariant();
        return ctx.sums[m_index].value();
    }

private:
    ReportExprPtr m_argument;
    int m_index;
};

// Copy(text, start, count): `count` characters from the 1-based `start`; a start below 1 counts
// as 1, a start beyond the end or a count below 1 gives "".
class CopyNode : public ReportExprNode {
public:
    CopyNode(ReportExprPtr text, ReportExprPtr start, ReportExprPtr count)
        : m_text(std::move(text)), m_start(std::move(start)), m_count(std::move(count)) {}
    QVariant eval(ReportEvalContext& ctx) const override {
        const QString s = reportValueText(m_text->eval(ctx));
        // Start and count are floored before they are checked, so Copy('abcdef', 2.7, 3) uses
        // start 2 and count 3 and gives "bcd".
        double start = std::floor(toNumber(m_start->eval(ctx)));
        if (!(start >= 1)) // NaN counts as below 1 too
            start = 1;
        const double count = std::floor(toNumber(m_count->eval(ctx)));
        // A count that is no number ('nan') gives "" like one below 1, and never reaches int().
        if (!(count >= 1) || start > s.size())
            return QVariant(QString());
        // The count is capped at the text length so that int() never sees a huge double, and mid
        // clips whatever runs past the end. For example, s = "abc", start 2, count 10 gives mid(1,
        // 3), which is "bc".
        return QVariant(s.mid(int(start) - 1, int(std::min<double>(count, s.size()))));
    }

private:
    ReportExprPtr m_text;
    ReportExprPtr m_start;
    ReportExprPtr m_count;
};

class NegateNode : public ReportExprNode {
public:
    explicit NegateNode(ReportExprPtr operand) : m_operand(std::move(operand)) {}
    QVariant eval(ReportEvalContext& ctx) const override {
        const QVariant v = m_operand->eval(ctx);
        // Negating null gives null, so a missing field stays empty instead of turning into 0.
        if (!v.isValid() || v.isNull())
            return v;
        return QVariant(-toNumber(v));
    }

private:
    ReportExprPtr m_operand;
};

class BinaryNode : public ReportExprNode {
public:
    BinaryNode(ReportTokenKind op, ReportExprPtr left, ReportExprPtr right)
        : m_op(op), m_left(std::move(left)), m_right(std::move(right)) {}
    QVariant eval(ReportEvalContext& ctx) const override {
        const QVariant a = m_left->eval(ctx);
        const QVariant b = m_right->eval(ctx);
        const bool aNull = !a.isValid() || a.isNull();
        const bool bNull = !b.isValid() || b.isNull();
        // Plus joins texts when either side is a string or a non-null value that is not a number,
        // such as a date. It adds only when both sides are numbers or null. For example, 'Nr. ' +
        // 5 gives "Nr. 5".
        if (m_op == ReportTokenKind::Plus) {
            if (aNull && bNull)
                return QVariant();
            if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString ||
                (!aNull && !isReportNumber(a)) || (!bNull && !isReportNumber(b)))
                return QVariant(reportValueText(a) + reportValueText(b));
            TCurrency x, y, sum;
            // When both sides fit an amount, the addition is exact, so 0.1 + 0.2 gives the double
            // nearest 0.3 instead of 0.30000000000000004. Otherwise it falls back to double
            // addition, with null counted as 0.
            if ((aNull || exactAmount(a, x)) && (bNull || exactAmount(b, y)) && addAmounts(x, y, sum))
                return QVariant(sum.toDouble());
            return QVariant(toNumber(a) + toNumber(b));
        }
        // For minus, times and divide, two nulls give null, while a single null side counts as 0
        // through toNumber.
        if (aNull && bNull)
            return QVariant();
        const double x = toNumber(a);
        const double y = toNumber(b);
        switch (m_op) {
        case ReportTokenKind::Minus: {
            TCurrency cx, cy, difference;
            if ((aNull || exactAmount(a, cx)) && (bNull || exactAmount(b, cy)) &&
                subtractAmounts(cx, cy, difference))
                return QVariant(difference.toDouble());
            return QVariant(x - y);
        }
        case ReportTokenKind::Star:
            return QVariant(x * y);
        // Slash is the only other operator that term() builds into a BinaryNode. A zero divisor
        // raises an error instead of producing an infinity.
        default:
            if (y == 0)
                fail(QStringLiteral("Division durch Null"));
            return QVariant(x / y);
        }
    }

private:
    ReportTokenKind m_op;
    ReportExprPtr m_left;
    ReportExprPtr m_right;
};

class Parser {
public:
    Parser(const QString& text, std::vector<ReportAggregateDef>& aggregates)
        : m_tokens(tokenizeReportExpr(text)), m_aggregates(aggregates) {}

    // Empty text is rejected up front. After one expr, a stray ")" and any other leftover token
    // get separate messages, so "1 2" fails at "2" with "Operator erwartet".
    ReportExprPtr parseAll() {
        if (peek().kind == ReportTokenKind::End)
            throw EReportError{QStringLiteral("leerer Ausdruck"), peek().position};
        ReportExprPtr e = expr();
        if (peek().kind == ReportTokenKind::RParen)
            throw EReportError{QStringLiteral("\")\" ohne \"(\""), peek().position};
        if (peek().kind != ReportTokenKind::End)
            throw EReportError{QStringLiteral("Operator erwartet statt \"%1\"").arg(peek().text),
                               peek().position};
        return e;
    }

    bool usesTotalPages = false;

private:
    // Parsing, evaluating and freeing recurse along the tree, so its depth is bounded: nesting
    // (brackets, signs, arguments) directly, chains of operators through the number of operators.
    static constexpr int kMaxNesting = 100;
    static constexpr int kMaxOperators = 1000;

    // Each unary() level increments m_nesting, and the destructor decrements it even while an
    // exception unwinds, so the count always equals the current depth. Copying is deleted because
    // a copy would decrement twice.
    class Nesting {
    public:
        explicit Nesting(Parser& p) : m_p(p) {
            if (++m_p.m_nesting > kMaxNesting)
                throw EReportError{QStringLiteral("Ausdruck zu tief geschachtelt"), m_p.peek().position};
        }
        ~Nesting() { --m_p.m_nesting; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_p;
    };

    void countOperator() {
        if (++m_operators > kMaxOperators)
            throw EReportError{QStringLiteral("Ausdruck zu lang"), peek().position};
    }

    const ReportToken& peek() const { return m_tokens[m_pos]; }
    // Advances past the current token except at the final End token, which it returns again on
    // every call. Because the tokenizer always ends with End, peek never reads past the vector.
    const ReportToken& take() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }

    void expect(ReportTokenKind kind, const char* what) {
        if (peek().kind != kind) {
            const QString found = peek().kind == ReportTokenKind::End
                                      ? QStringLiteral("Ende des Ausdrucks")
                                      : QStringLiteral("\"%1\"").arg(peek().text);
            throw EReportError{QStringLiteral("\"%1\" erwartet statt %2").arg(QLatin1String(what), found),
                               peek().position};
        }
        take();
    }

    // The loop makes the operators left-associative: "a - b - c" becomes Minus(Minus(a, b), c).
    // Each operator counts toward kMaxOperators because such a left-deep chain recurses once per
    // operator.
    ReportExprPtr expr() {
        ReportExprPtr left = term();
        while (peek().kind == ReportTokenKind::Plus || peek().kind == ReportTokenKind::Minus) {
            countOperator();
            const ReportTokenKind op = take().kind;
            left = std::make_unique<BinaryNode>(op, std::move(left), term());
        }
        return left;
    }

    // Binds tighter than expr because expr calls it for each operand: "1 + 2 * 3" becomes Plus(1,
    // Star(2, 3)).
    ReportExprPtr term() {
        ReportExprPtr left = unary();
        while (peek().kind == ReportTokenKind::Star || peek().kind == ReportTokenKind::Slash) {
            countOperator();
            const ReportTokenKind op = take().kind;
            left = std::make_unique<BinaryNode>(op, std::move(left), unary());
        }
        return left;
    }

    // The nesting guard sits here because every bracket, sign and function argument reaches
    // primary through unary.
    ReportExprPtr unary() {
        const Nesting nesting(*this);
        // "--5" builds two NegateNodes, and each one counts both as an operator and as a nesting
        // level.
        if (peek().kind == ReportTokenKind::Minus) {
            countOperator();
            take();
            return std::make_unique<NegateNode>(unary());
        }
        return primary();
    }

    ReportExprPtr primary() {
        const ReportToken t = take();
        switch (t.kind) {
        case ReportTokenKind::Number:
            return std::make_unique<ConstNode>(QVariant(t.text.toDouble()));
        case ReportTokenKind::Text:
            return std::make_unique<ConstNode>(QVariant(t.text));
        case ReportTokenKind::FieldRef:
            return std::make_unique<FieldNode>(t.text, t.field);
        case ReportTokenKind::LParen: {
            ReportExprPtr e = expr();
            expect(ReportTokenKind::RParen, ")");
            return e;
        }
        case ReportTokenKind::Ident:
            return named(t);
        case ReportTokenKind::End:
            throw EReportError{QStringLiteral("Ausdruck endet zu früh"), t.position};
        default:
            throw EReportError{QStringLiteral("Wert erwartet statt \"%1\"").arg(t.text), t.position};
        }
    }

    ReportExprPtr named(const ReportToken& t) {
        // Names are compared in lower case, so SUM, Sum and sum are the same. The trailing "#" is
        // part of the token text.
        const QString name = t.text.toLower();
        if (name == QLatin1String("date"))
            return std::make_unique<VariableNode>(Variable::Date);
        if (name == QLatin1String("time"))
            return std::make_unique<VariableNode>(Variable::Time);
        if (name == QLatin1String("page#"))
            return std::make_unique<VariableNode>(Variable::Page);
        if (name == QLatin1String("line#"))
            return std::make_unique<VariableNode>(Variable::Line);
        if (name == QLatin1String("totalpages#")) {
            // The flag reaches the caller through parseReportExpr's usesTotalPages.
            usesTotalPages = true;
            return std::make_unique<VariableNode>(Variable::TotalPages);
        }
        if (name == QLatin1String("sum"))
            return sum(t);
        if (name == QLatin1String("copy")) {
            expect(ReportTokenKind::LParen, "(");
            ReportExprPtr text = expr();
            expect(ReportTokenKind::Comma, ",");
            ReportExprPtr start = expr();
            expect(ReportTokenKind::Comma, ",");
            ReportExprPtr count = expr();
            expect(ReportTokenKind::RParen, ")");
            return std::make_unique<CopyNode>(std::move(text), std::move(start), std::move(count));
        }
        throw EReportError{QStringLiteral("unbekannter Name \"%1\"").arg(t.text), t.position};
    }

    // The band is taken as a bare name and not checked against the template. Only bit 2 of the
    // optional flags number matters: SUM(x, Daten, 3) sets running, while SUM(x, Daten, 1) does
    // not.
    ReportExprPtr sum(const ReportToken& t) {
        expect(ReportTokenKind::LParen, "(");
        ReportExprPtr argument = expr();
        expect(ReportTokenKind::Comma, ",");
        if (peek().kind != ReportTokenKind::Ident)
            throw EReportError{QStringLiteral("Name eines Datenbands erwartet"), peek().position};
        ReportAggregateDef def;
        def.band = take().text;
        def.position = t.position;
        if (peek().kind == ReportTokenKind::Comma) {
            take();
            if (peek().kind != ReportTokenKind::Number)
                throw EReportError{QStringLiteral("Zahl erwartet"), peek().position};
            def.running = (take().text.toInt() & 2) != 0;
        }
        expect(ReportTokenKind::RParen, ")");
        // def.argument points into the node that the returned SumNode owns, so it stays valid as
        // long as that tree lives.
        def.argument = argument.get();
        m_aggregates.push_back(def);
        // The index is the entry's place in the aggregate list, which is also how SumNode finds
        // its total in ctx.sums.
        return std::make_unique<SumNode>(std::move(argument), int(m_aggregates.size()) - 1);
    }

    std::vector<ReportToken> m_tokens;
    size_t m_pos = 0;
    int m_nesting = 0;
    int m_operators = 0;
    std::vector<ReportAggregateDef>& m_aggregates;
};

} // namespace

ReportExprPtr parseReportExpr(const QString& text, std::vector<ReportAggregateDef>& aggregates,
                              bool* usesTotalPages) {
    // A failed parse must not leave aggregates pointing into nodes that are gone.
    const size_t before = aggregates.size();
    try {
        Parser p(text, aggregates);
        ReportExprPtr e = p.parseAll();
        // The flag is only ever set to true and never cleared, so one flag can collect the use of
        // TotalPages# across several expressions.
        if (usesTotalPages && p.usesTotalPages)
            *usesTotalPages = true;
        return e;
    } catch (...) {
        // Only the entries this call appended are removed; those from earlier expressions stay.
        aggregates.resize(before);
        throw;
    }
}
