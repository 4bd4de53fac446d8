/*
 * Turns a filter text into a tree of evaluation nodes. compile rejects overlong text and treats
 * blank text as match-all. Other text goes to parseFilter, bounded by maxDepth and maxTerms, and
 * TFilterCompiler then walks the syntax tree. The compiler resolves each field name through the
 * options' resolveField callback and picks a node class from the field's value class. It converts
 * every literal once, at compile time, into the field's unit: scaled integers for integer and
 * currency fields, doubles for float and date fields. Comparisons whose outcome the constant
 * decides become constant or not-null nodes, and every fault raises EFilterError with a code and a
 * 1-based position.
 */
#include "dataset/filterexpr.h"

#include "common/convert.h"
#include "common/msgquote.h"
#include "dataset/filternodes_p.h"
#include "dataset/filterparse_p.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <vector>

namespace {

using Op = TFilterCompareOp;

// Owns the root node; matching a record only evaluates the tree, so one compiled filter serves any
// number of records.
class TCompiledFilter : public TFilterExpr {
public:
    explicit TCompiledFilter(TFilterNodePtr root) : m_root(std::move(root)) {}
    bool matches(const TFilterRecord& record) const override { return m_root->eval(record); }

private:
    TFilterNodePtr m_root;
};

// ---------------------------------------------------------------- literals

// The field type's value class (see fieldtypes.h) decides the node and the literal's form.
bool classOf(TFieldType type, TValueClass& out) {
    // Only ftUnknown has the class None, and resolve turns that into a TypeMismatch.
    out = fieldTypeTraits(type).valueClass;
    return out != TValueClass::None;
}

// Reads [sign] digits [. digits] [e [sign] digits] and writes it without the exponent, so that the
// exact scaling below only deals with plain digits. An exponent beyond +-1000 is clamped: the value
// is then out of every field's range (or a fraction below its unit) either way.
bool plainDecimal(QStringView s, QString& out) {
    // Examples: "1.5e2" gives digits "15" with the point after 1, the exponent moves it to 3, and
    // padding yields "150". "-2.5e-3" moves the point to -2, prepends "00" and yields "-0.0025".
    // ".5" yields "0.5", and a "+" sign is dropped. Leading blanks are not skipped, so callers
    // trim first.
    const int n = int(s.size());
    int i = 0;
    const bool negative = i < n && s[i] == u'-';
    if (i < n && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    QString digits;
    int pointAt = -1;
    auto isDigit = [&](int k) { return k < n && s[k] >= u'0' && s[k] <= u'9'; };
    // A point is accepted only while none has been seen; a second one stops the loop, and the
    // check after the exponent then fails.
    for (; isDigit(i) || (i < n && s[i] == u'.' && pointAt < 0); ++i) {
        if (s[i] == u'.')
            pointAt = int(digits.size());
        else
            digits += s[i];
    }
    // A sign or point without digits, such as "-" or ".", is no number.
    if (digits.isEmpty())
        return false;
    if (pointAt < 0)
        pointAt = int(digits.size());
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        const bool expNegative = i < n && s[i] == u'-';
        if (i < n && (s[i] == u'-' || s[i] == u'+'))
            ++i;
        if (!isDigit(i))
            return false;
        int exponent = 0;
        for (; isDigit(i); ++i)
            exponent = std::min(exponent * 10 + (s[i].unicode() - '0'), 100000);
        exponent = std::min(exponent, 1000);
        pointAt += expNegative ? -exponent : exponent;
    }
    // Anything left over, as in "12abc", makes the text no number.
    if (i != n)
        return false;
    // Pads with zeros so the point falls inside the digit string. Leading zeros such as "007"
    // stay, and scaleDecimal reads past them.
    if (pointAt < 0) {
        digits.prepend(QString(-pointAt, u'0'));
        pointAt = 0;
    } else if (pointAt > digits.size()) {
        digits.append(QString(pointAt - int(digits.size()), u'0'));
    }
    out = (negative ? QStringLiteral("-") : QString()) + digits.left(pointAt);
    if (pointAt == 0)
        out += u'0';
    if (pointAt < digits.size())
        out += u'.' + digits.mid(pointAt);
    return true;
}

// A decimal constant scaled to an integer field's unit. Digits beyond the unit leave a fraction:
// the constant then lies strictly between floor and floor + 1.
struct TScaledConst {
    enum Kind { Exact, Fraction, Above, Below } kind = Exact;
    qint64 floor = 0;
};

// Expects plainDecimal's output, which always has at least one digit, so s[0] exists. Digits up to
// `decimals` places after the point join the integer; later digits only record whether any is
// nonzero. With 4 decimals, "12.34567" gives Fraction with floor 123456, and "5" gives Exact
// 50000.
TScaledConst scaleDecimal(QStringView s, int decimals) {
    bool negative = false;
    int i = 0;
    if (s[0] == u'-' || s[0] == u'+') {
        negative = s[0] == u'-';
        ++i;
    }
    // The bound is 2^63 rather than the qint64 maximum, so the magnitude of the qint64 minimum
    // still fits before negation.
    const __int128 limit = __int128(std::numeric_limits<qint64>::max()) + 1;
    __int128 v = 0;
    bool huge = false;
    bool rest = false;
    auto addDigit = [&](int d) {
        if (!huge) {
            v = v * 10 + d;
            // Once the bound is passed, further digits are ignored; the result can only be Above
            // or Below.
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
        // Going one lower for negatives keeps floor below the value: "-12.34567" with 4 decimals
        // becomes -123457, and -123457 < -123456.7 < -123456.
        if (rest)
            v -= 1;
    }
    // For a negative constant, only the huge flag reaches here, so a too-large magnitude means
    // below every qint64.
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
    // Missing optional groups read as 0 through toInt of an empty capture. Date validity is left
    // to QDate, so a day 30 in February fails.
    static const QRegularExpression dateTime(QStringLiteral(
        R"(^\s*([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?:(?:\s+|T)([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?\s*$)"));
    static const QRegularExpression timeOnly(
        QStringLiteral(R"(^\s*([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?\s*$)"));
    qint64 days = 0;
    int h = 0, n = 0, sec = 0;
    QRegularExpressionMatch m = dateTime.match(text);
    if (m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid())
            return false;
        // Days count from 1899-12-30, so that day is 0 and the day after it is 1.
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
    // Holds the options by reference, so they must outlive the compiler; TFilterExpr::compile uses
    // it only within its own call. m_cs governs text comparisons and 'like'.
    explicit TFilterCompiler(const TFilterOptions& options)
        : m_options(options), m_cs(options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) {}

    // Recursive: Or and And compile every child in order, and Not wraps its single child.
    TFilterNodePtr compile(const TFilterSyntax& s) {
        switch (s.kind) {
        case TFilterSyntax::Or:
        case TFilterSyntax::And: {
            std::vector<TFilterNodePtr> children;
            children.reserve(s.children.size());
            for (const auto& c : s.children)
                children.push_back(compile(*c));
            if (s.kind == TFilterSyntax::Or)
                return std::make_unique<TFilterOrNode>(std::move(children));
            return std::make_unique<TFilterAndNode>(std::move(children));
        }
        case TFilterSyntax::Not:
            return std::make_unique<TFilterNotNode>(compile(*s.children[0]));
        case TFilterSyntax::Compare:
            return compileCompare(s);
        case TFilterSyntax::Like:
            return compileLike(s);
        case TFilterSyntax::IsNull: {
            if (s.left.kind != TFilterOperand::Field)
                fail(s.left.position, TFilterErrorCode::FieldExpected,
                     QStringLiteral("Feldname vor 'is' erwartet"));
            // The flag means "match null": "is null" passes true and "is not null" passes false,
            // the form notNull also uses.
            return std::make_unique<TFilterIsNullNode>(resolve(s.left).index, !s.negated);
        }
        case TFilterSyntax::Value:
            return compileValue(s);
        }
        // Reached only for a syntax kind no case handles; fail never returns, so no value is
        // needed.
        fail(s.position, TFilterErrorCode::Syntax, QStringLiteral("unbekannter Ausdruck"));
    }

private:
    const TFilterOptions& m_options;
    Qt::CaseSensitivity m_cs;

    struct TResolved {
        int index = -1;
        TValueClass cls = TValueClass::Text;
        QString name; // as messages show it (msgEscape)
    };

    [[noreturn]] static void fail(int position, TFilterErrorCode code, const QString& detail) {
        throw EFilterError(code, position, detail);
    }

    // The name is trimmed before lookup. A missing callback, a refused name or a negative index is
    // UnknownField, and a type without a value class is TypeMismatch.
    TResolved resolve(const TFilterOperand& o) const {
        TFilterField field;
        const QString name = o.text.trimmed();
        if (!m_options.resolveField || !m_options.resolveField(name, field) || field.index < 0)
            fail(o.position, TFilterErrorCode::UnknownField,
                 QStringLiteral("unbekanntes Feld '%1'").arg(msgEscape(name)));
        TResolved r;
        r.index = field.index;
        r.name = msgEscape(name);
        if (!classOf(field.type, r.cls))
            fail(o.position, TFilterErrorCode::TypeMismatch,
                 QStringLiteral("Feld '%1' hat einen unbekannten Typ").arg(r.name));
        return r;
    }

    // A lone operand without an operator: literal true or false becomes a constant, and a boolean
    // field alone means "field = true" (stored 1). Any other field is a syntax error.
    TFilterNodePtr compileValue(const TFilterSyntax& s) {
        if (s.left.kind == TFilterOperand::Bool)
            return std::make_unique<TFilterConstNode>(s.left.value);
        if (s.left.kind == TFilterOperand::Field) {
            const TResolved f = resolve(s.left);
            if (f.cls == TValueClass::Bool)
                return std::make_unique<TFilterBoolConstNode<TFilterCmpEq>>(f.index, 1);
            fail(s.left.position, TFilterErrorCode::Syntax,
                 QStringLiteral("Vergleich fehlt nach Feld '%1'").arg(f.name));
        }
        fail(s.left.position, TFilterErrorCode::Syntax, QStringLiteral("Vergleich erwartet"));
    }

    // Used when the constant stands on the left: "5 < [x]" becomes "[x] > 5"; = and <> stay as
    // they are.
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

    // Field against field, field against constant, or constant against field (operator mirrored);
    // two constants have nothing to test.
    TFilterNodePtr compileCompare(const TFilterSyntax& s) {
        const bool leftField = s.left.kind == TFilterOperand::Field;
        const bool rightField = s.right.kind == TFilterOperand::Field;
        if (leftField && rightField)
            return compileFieldField(resolve(s.left), s.op, resolve(s.right), s.position);
        if (leftField)
            return compileFieldConst(resolve(s.left), s.op, s.right);
        if (rightField)
            return compileFieldConst(resolve(s.right), mirrored(s.op), s.left);
        fail(s.position, TFilterErrorCode::FieldExpected, QStringLiteral("ein Vergleich braucht ein Feld"));
    }

    // Text, boolean and date fields pair only within their own class; dates never meet plain
    // numbers. Integer, currency and float mix.
    TFilterNodePtr compileFieldField(const TResolved& a, Op op, const TResolved& b, int position) {
        auto isNumber = [](TValueClass c) {
            return c == TValueClass::Int || c == TValueClass::Currency || c == TValueClass::Float;
        };
        if (a.cls == TValueClass::Text && b.cls == TValueClass::Text)
            return makeFilterNode<TFilterTextTextNode>(op, a.index, b.index, m_cs);
        if (a.cls == TValueClass::Bool && b.cls == TValueClass::Bool)
            return makeFilterNode<TFilterBoolBoolNode>(op, a.index, b.index);
        if (a.cls == TValueClass::Date && b.cls == TValueClass::Date)
            return makeFilterNode<TFilterNumNumNode>(op, a.index, TFilterNumRead::Float, b.index,
                                                     TFilterNumRead::Float);
        if (isNumber(a.cls) && isNumber(b.cls)) {
            if (a.cls != TValueClass::Float && b.cls != TValueClass::Float) {
                // Both exact: bring an integer up to ten-thousandths when the other is currency.
                const qint64 mulA = a.cls == TValueClass::Int && b.cls == TValueClass::Currency ? 10000 : 1;
                const qint64 mulB = b.cls == TValueClass::Int && a.cls == TValueClass::Currency ? 10000 : 1;
                return makeFilterNode<TFilterIntIntNode>(op, a.index, mulA, b.index, mulB);
            }
            // Any float side makes the comparison inexact: integers are read as they are, currency
            // with the Scaled read and floats as doubles.
            auto how = [](TValueClass c) {
                return c == TValueClass::Int        ? TFilterNumRead::Int
                       : c == TValueClass::Currency ? TFilterNumRead::Scaled
                                                    : TFilterNumRead::Float;
            };
            return makeFilterNode<TFilterNumNumNode>(op, a.index, how(a.cls), b.index, how(b.cls));
        }
        fail(position, TFilterErrorCode::TypeMismatch,
             QStringLiteral("Felder '%1' und '%2' sind nicht vergleichbar").arg(a.name, b.name));
    }

    [[noreturn]] static void unfit(const TResolved& f, const TFilterOperand& v) {
        fail(v.position, TFilterErrorCode::ValueMismatch,
             QStringLiteral("Wert '%1' passt nicht zum Feld '%2'").arg(msgEscape(v.text), f.name));
    }

    static TFilterNodePtr notNull(int f) { return std::make_unique<TFilterIsNullNode>(f, false); }

    // A null literal only works with = and <>, which become null tests, since a null has no order.
    TFilterNodePtr compileFieldConst(const TResolved& f, Op op, const TFilterOperand& v) {
        if (v.kind == TFilterOperand::Null) {
            // "= null" and "<> null" are what the filter builders write for an empty value.
            if (op == Op::Eq || op == Op::Ne)
                return std::make_unique<TFilterIsNullNode>(f.index, op == Op::Eq);
            fail(v.position, TFilterErrorCode::ValueMismatch,
                 QStringLiteral("null nur mit '=' oder '<>' vergleichbar"));
        }
        switch (f.cls) {
        case TValueClass::Text: {
            if (v.kind != TFilterOperand::Text && v.kind != TFilterOperand::Number)
                unfit(f, v);
            // Number literals compare as their text, so "[name] = 12" tests for the text "12".
            // Only case-sensitive (in)equality gets the dedicated equality node; everything else
            // goes through the general text node with m_cs.
            if (m_cs == Qt::CaseSensitive && (op == Op::Eq || op == Op::Ne))
                return std::make_unique<TFilterTextEqualNode>(f.index, v.text, op == Op::Eq);
            return makeFilterNode<TFilterTextConstNode>(op, f.index, v.text, m_cs);
        }
        case TValueClass::Int:
        case TValueClass::Currency: {
            // Literals are normalised and then scaled to the field's stored unit, so the test is
            // exact: a currency field against '1.5' compares with raw 15000, and an integer field
            // against 2.5 collapses in compileScaled.
            QString text;
            if ((v.kind != TFilterOperand::Number && v.kind != TFilterOperand::Text) ||
                !plainDecimal(v.text.trimmed(), text))
                unfit(f, v);
            return compileScaled(f.index, op, scaleDecimal(text, f.cls == TValueClass::Currency ? 4 : 0));
        }
        case TValueClass::Float: {
            QString text;
            if ((v.kind != TFilterOperand::Number && v.kind != TFilterOperand::Text) ||
                !plainDecimal(v.text.trimmed(), text))
                unfit(f, v);
            // The normalised text has no exponent, so a clamped exponent can give a digit string
            // beyond the double range; decimalToDouble then yields an infinity.
            return makeFilterNode<TFilterFloatConstNode>(op, f.index, decimalToDouble(text));
        }
        case TValueClass::Date: {
            double days = 0;
            // A number literal counts directly as TDateTime days; a text literal goes to readDate.
            if (v.kind == TFilterOperand::Number)
                days = decimalToDouble(v.text);
            else if (v.kind != TFilterOperand::Text || !readDate(v.text, days))
                fail(v.position, TFilterErrorCode::ValueMismatch,
                     QStringLiteral("'%1' ist kein gültiges Datum für Feld '%2'")
                         .arg(msgEscape(v.text), f.name));
            return makeFilterNode<TFilterFloatConstNode>(op, f.index, days);
        }
        case TValueClass::Bool: {
            bool value = false;
            if (!readBool(v, value))
                unfit(f, v);
            // readBool accepts literals, words and numbers, so "[flag] = 2" compares with true
            // (1).
            return makeFilterNode<TFilterBoolConstNode>(op, f.index, qint64(value ? 1 : 0));
        }
        case TValueClass::Blob:
        case TValueClass::None:
            break;
        }
        fail(v.position, TFilterErrorCode::TypeMismatch,
             QStringLiteral("Feld '%1' ist nicht vergleichbar").arg(f.name));
    }

    // For an integer field value x and a Fraction constant c, where floor < c < floor+1: x = c
    // never holds, x <> c holds for every non-null x, x > c means x > floor, and x < c means x <=
    // floor. Constant 2.5 gives floor 2, so "> 2.5" becomes "> 2". Constant -2.5 gives floor -3,
    // so "< -2.5" becomes "<= -3".
    static TFilterNodePtr compileScaled(int f, Op op, const TScaledConst& c) {
        switch (c.kind) {
        case TScaledConst::Exact:
            return makeFilterNode<TFilterIntConstNode>(op, f, c.floor);
        case TScaledConst::Fraction:
            // floor < constant < floor + 1 in the field's unit.
            switch (op) {
            case Op::Eq:
                return std::make_unique<TFilterConstNode>(false);
            case Op::Ne:
                return notNull(f);
            case Op::Gt:
            case Op::Ge:
                return std::make_unique<TFilterIntConstNode<TFilterCmpGt>>(f, c.floor);
            case Op::Lt:
            case Op::Le:
                return std::make_unique<TFilterIntConstNode<TFilterCmpLe>>(f, c.floor);
            }
            // Leaving the inner switch here happens only for an operator outside the six; it ends
            // in constant false below.
            break;
        case TScaledConst::Above:
        case TScaledConst::Below: {
            // Above means every stored value is less than the constant, so <>, < and <= hold for
            // every non-null row and the others for none; Below mirrors this. Null rows never
            // match.
            const bool fieldBelow = c.kind == TScaledConst::Above;
            const bool holds = op == Op::Ne ||
                               (fieldBelow ? (op == Op::Lt || op == Op::Le) : (op == Op::Gt || op == Op::Ge));
            if (holds)
                return notNull(f);
            return std::make_unique<TFilterConstNode>(false);
        }
        }
        return std::make_unique<TFilterConstNode>(false);
    }

    static double decimalToDouble(const QString& text) {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (ok)
            return d;
        return text.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();
    }

    // The options' date reader goes first when set; the ISO form is the fallback.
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
        // Boolean words are read only from quoted text; a number literal goes straight to the
        // numeric test.
        if (v.kind == TFilterOperand::Text && readBoolWord(text, out))
            return true;
        QString plain;
        if (!plainDecimal(text, plain))
            return false;
        // -1 is the stored form of true; any value other than zero counts as true.
        const TScaledConst c = scaleDecimal(plain, 0);
        // "0", "0.0" and "-0" are Exact 0, so false. A fraction such as 0.5 or an out-of-range
        // value counts as true.
        out = c.kind != TScaledConst::Exact || c.floor != 0;
        return true;
    }

    // The tested operand must be a text field. The pattern is a text-class field read per record,
    // or a text or number literal compiled once.
    TFilterNodePtr compileLike(const TFilterSyntax& s) {
        if (s.left.kind != TFilterOperand::Field)
            fail(s.left.position, TFilterErrorCode::FieldExpected,
                 QStringLiteral("Feldname vor 'like' erwartet"));
        const TResolved f = resolve(s.left);
        if (f.cls != TValueClass::Text)
            fail(s.left.position, TFilterErrorCode::TypeMismatch,
                 QStringLiteral("'like' braucht ein Textfeld, '%1' ist keines").arg(f.name));
        TFilterNodePtr node;
        int patternField = -1;
        if (s.right.kind == TFilterOperand::Field) {
            const TResolved p = resolve(s.right);
            patternField = p.index;
            if (p.cls != TValueClass::Text)
                fail(s.right.position, TFilterErrorCode::TypeMismatch,
                     QStringLiteral("'like' braucht ein Textmuster"));
            node = std::make_unique<TFilterLikeFieldNode>(f.index, p.index, m_cs == Qt::CaseInsensitive);
        } else if (s.right.kind == TFilterOperand::Text || s.right.kind == TFilterOperand::Number) {
            node = compileLikePattern(f.index, s.right.text);
        } else {
            fail(s.right.position, TFilterErrorCode::TypeMismatch,
                 QStringLiteral("'like' braucht ein Textmuster"));
        }
        if (s.negated)
            return std::make_unique<TFilterNotLikeNode>(f.index, patternField, std::move(node));
        return node;
    }

    // "_" anywhere forces the general matcher. No "%" means an exact match, and a pattern of only
    // "%" matches every non-null value. Otherwise the end runs of "%" are stripped: "%abc%" is
    // Contains "abc", "abc%" is Prefix, "%abc" is Suffix, and "a%c" stays General. The node gets
    // both the core and the full pattern.
    TFilterNodePtr compileLikePattern(int f, const QString& pattern) {
        if (pattern.contains(u'_'))
            return std::make_unique<TFilterLikeConstNode>(f, TFilterLikeConstNode::General, QString(),
                                                          pattern, m_cs);
        const int first = int(pattern.indexOf(u'%'));
        if (first < 0)
            return std::make_unique<TFilterLikeConstNode>(f, TFilterLikeConstNode::Exact, pattern, pattern,
                                                          m_cs);
        // Trim runs of "%" at both ends; what is left decides the shape.
        int lead = 0;
        while (lead < pattern.size() && pattern[lead] == u'%')
            ++lead;
        if (lead == pattern.size())
            return notNull(f);
        int trail = 0;
        // Cannot run past the start: the check above found a character other than "%".
        while (pattern[pattern.size() - 1 - trail] == u'%')
            ++trail;
        const QString core = pattern.mid(lead, pattern.size() - lead - trail);
        TFilterLikeConstNode::Shape shape = TFilterLikeConstNode::General;
        if (!core.contains(u'%'))
            shape = lead && trail ? TFilterLikeConstNode::Contains
                    : lead        ? TFilterLikeConstNode::Suffix
                                  : TFilterLikeConstNode::Prefix;
        return std::make_unique<TFilterLikeConstNode>(f, shape, core, pattern, m_cs);
    }
};

} // namespace

std::unique_ptr<TFilterExpr> TFilterExpr::compile(const QString& text, const TFilterOptions& options) {
    // The reported position is one past the allowed length.
    if (text.size() > maxLength())
        throw EFilterError(TFilterErrorCode::TooLong, maxLength() + 1,
                           QStringLiteral("zu lang (höchstens %1 Zeichen)").arg(maxLength()));
    if (text.trimmed().isEmpty())
        return std::make_unique<TCompiledFilter>(std::make_unique<TFilterConstNode>(true));
    const std::unique_ptr<TFilterSyntax> tree = parseFilter(text, maxDepth(), maxTerms());
    TFilterCompiler compiler(options);
    return std::make_unique<TCompiledFilter>(compiler.compile(*tree));
}
