/*
 * Turns the tokens from tokenizeFilter into a TFilterSyntax tree by recursive descent. parseOr
 * calls parseAnd, parseAnd calls parseNot, and parseNot calls parseCompare, which either reads
 * operands or goes back to parseOr for a parenthesised group. All of these share one cursor,
 * m_pos, and one running count of conditions, m_terms. Any error throws EFilterError at the
 * position of the token where parsing stopped, so no partial tree is ever returned.
 */
#include "dataset/filterparse_p.h"

#include "common/msgquote.h"
#include "dataset/filtererror.h"

namespace {

class TFilterParser {
public:
    TFilterParser(std::vector<TFilterToken> tokens, int maxDepth, int maxTerms)
        : m_tokens(std::move(tokens)), m_maxDepth(maxDepth), m_maxTerms(maxTerms) {}

    std::unique_ptr<TFilterSyntax> parseAll() {
        auto tree = parseOr(0);
        // parseOr stops at the first token it cannot continue with. A leftover ')' means it had no
        // matching '(' (as in "a = 1)"), so it gets the parentheses error; any other leftover
        // token means a missing and/or.
        if (peek().kind != TFilterTokenKind::End) {
            if (peek().kind == TFilterTokenKind::RParen)
                fail(peek(), TFilterErrorCode::Parentheses, QStringLiteral("'(' fehlt zu ')'"));
            fail(peek(), TFilterErrorCode::Syntax, QStringLiteral("'and' oder 'or' erwartet"));
        }
        return tree;
    }

private:
    std::vector<TFilterToken> m_tokens;
    // tokenizeFilter always appends an End token, and take never moves past the last token, so
    // once the cursor reaches End it stays there.
    size_t m_pos = 0;
    int m_maxDepth;
    int m_maxTerms;
    // Counts conditions across the whole text, including those inside parentheses.
    int m_terms = 0;

    // Clamping to the last index makes any lookahead past the end return End. This relies on the
    // vector never being empty.
    const TFilterToken& peek(size_t ahead = 0) const {
        return m_tokens[std::min(m_pos + ahead, m_tokens.size() - 1)];
    }
    // The returned reference stays valid because the token vector is never changed after
    // construction.
    const TFilterToken& take() {
        const TFilterToken& t = m_tokens[m_pos];
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
        return t;
    }

    [[noreturn]] static void fail(const TFilterToken& at, TFilterErrorCode code, const QString& detail) {
        throw EFilterError(code, at.position, detail);
    }

    // Depth counts only "not" and parentheses, with the top level at 0. Callers check depth + 1
    // before descending. For example, with maxDepth 2, the third "not" in "not not not a" checks 3
    // and fails.
    void checkDepth(int depth, const TFilterToken& at) const {
        if (depth > m_maxDepth)
            fail(at, TFilterErrorCode::TooDeep,
                 QStringLiteral("zu tief verschachtelt (höchstens %1 Ebenen)").arg(m_maxDepth));
    }

    // "and"/"or" chains are kept flat so that the tree's depth only grows with parentheses and
    // "not", which checkDepth bounds: evaluation and destruction then never recurse deeply.
    std::unique_ptr<TFilterSyntax> parseOr(int depth) {
        auto first = parseAnd(depth);
        if (!isFilterKeyword(peek(), "or"))
            return first;
        // An Or node is built only when at least one "or" follows, so an Or node always has two or
        // more children. Its position is that of the first "or".
        auto node = std::make_unique<TFilterSyntax>();
        node->kind = TFilterSyntax::Or;
        node->position = peek().position;
        node->children.push_back(std::move(first));
        while (isFilterKeyword(peek(), "or")) {
            take();
            node->children.push_back(parseAnd(depth));
        }
        return node;
    }

    std::unique_ptr<TFilterSyntax> parseAnd(int depth) {
        auto first = parseNot(depth);
        if (!isFilterKeyword(peek(), "and"))
            return first;
        auto node = std::make_unique<TFilterSyntax>();
        node->kind = TFilterSyntax::And;
        node->position = peek().position;
        node->children.push_back(std::move(first));
        while (isFilterKeyword(peek(), "and")) {
            take();
            node->children.push_back(parseNot(depth));
        }
        return node;
    }

    std::unique_ptr<TFilterSyntax> parseNot(int depth) {
        // "not" binds tighter than "and", so "not a and b" parses as (not a) and b.
        if (isFilterKeyword(peek(), "not")) {
            const TFilterToken& t = take();
            checkDepth(depth + 1, t);
            auto node = std::make_unique<TFilterSyntax>();
            node->kind = TFilterSyntax::Not;
            node->position = t.position;
            node->children.push_back(parseNot(depth + 1));
            return node;
        }
        return parseCompare(depth);
    }

    std::unique_ptr<TFilterSyntax> parseCompare(int depth) {
        // The group returns its inner tree with no node of its own, so "(a)" and "a" give the same
        // tree. The group still counts toward the depth.
        if (peek().kind == TFilterTokenKind::LParen) {
            const TFilterToken& open = take();
            checkDepth(depth + 1, open);
            auto inner = parseOr(depth + 1);
            if (peek().kind != TFilterTokenKind::RParen)
                fail(peek(), TFilterErrorCode::Parentheses, QStringLiteral("')' erwartet"));
            take();
            return inner;
        }
        // Only conditions count toward the limit; parentheses do not.
        if (++m_terms > m_maxTerms)
            fail(peek(), TFilterErrorCode::TooManyTerms,
                 QStringLiteral("zu viele Bedingungen (höchstens %1)").arg(m_maxTerms));
        auto node = std::make_unique<TFilterSyntax>();
        node->left = parseOperand();
        node->position = node->left.position;
        const TFilterToken& t = peek();
        // Two-token lookahead separates "not like" from a "not" that starts nothing here. In "a
        // not b", a becomes a Value, and parseAll then reports a missing and/or.
        if (t.kind == TFilterTokenKind::Op) {
            take();
            node->kind = TFilterSyntax::Compare;
            node->position = t.position;
            node->op = opOf(t.text);
            node->right = parseOperand();
        } else if (isFilterKeyword(t, "like") ||
                   (isFilterKeyword(t, "not") && isFilterKeyword(peek(1), "like"))) {
            node->negated = isFilterKeyword(t, "not");
            if (node->negated)
                take();
            // The position is that of "like", even when "not" comes before it.
            node->position = take().position;
            node->kind = TFilterSyntax::Like;
            node->right = parseOperand();
        } else if (isFilterKeyword(t, "is")) {
            node->position = take().position;
            node->kind = TFilterSyntax::IsNull;
            if (isFilterKeyword(peek(), "not")) {
                take();
                node->negated = true;
            }
            if (!isFilterKeyword(peek(), "null"))
                fail(peek(), TFilterErrorCode::Syntax, QStringLiteral("'null' erwartet"));
            take();
        } else {
            // No operator follows, so the bare operand itself is the condition, as in "a and b".
            node->kind = TFilterSyntax::Value;
        }
        return node;
    }

    static TFilterCompareOp opOf(const QString& op) {
        if (op == u"<>")
            return TFilterCompareOp::Ne;
        if (op == u"<")
            return TFilterCompareOp::Lt;
        if (op == u">")
            return TFilterCompareOp::Gt;
        if (op == u"<=")
            return TFilterCompareOp::Le;
        if (op == u">=")
            return TFilterCompareOp::Ge;
        // "=" also lands here. The tokenizer produces only = <> < > <= >=, having already read
        // "!=" as "<>".
        return TFilterCompareOp::Eq;
    }

    // Each operand reads exactly one token and consumes it only after its kind is accepted.
    // Bracketed names can be keywords, as in "[and]", but a bare keyword other than true, false or
    // null is rejected.
    TFilterOperand parseOperand() {
        const TFilterToken& t = peek();
        TFilterOperand o;
        o.position = t.position;
        o.text = t.text;
        switch (t.kind) {
        case TFilterTokenKind::Field:
            o.kind = TFilterOperand::Field;
            break;
        case TFilterTokenKind::Text:
            o.kind = TFilterOperand::Text;
            break;
        case TFilterTokenKind::Number:
            o.kind = TFilterOperand::Number;
            break;
        case TFilterTokenKind::Word:
            if (isFilterKeyword(t, "true") || isFilterKeyword(t, "false")) {
                o.kind = TFilterOperand::Bool;
                o.value = isFilterKeyword(t, "true");
            } else if (isFilterKeyword(t, "null")) {
                o.kind = TFilterOperand::Null;
            } else if (isFilterKeyword(t, "and") || isFilterKeyword(t, "or") || isFilterKeyword(t, "not") ||
                       isFilterKeyword(t, "like") || isFilterKeyword(t, "is")) {
                fail(t, TFilterErrorCode::Syntax,
                     QStringLiteral("Feldname oder Wert erwartet statt '%1'").arg(msgEscape(t.text)));
            } else {
                o.kind = TFilterOperand::Field;
            }
            break;
        // An End token is positioned at the text length + 1, so this error points just past the
        // text.
        case TFilterTokenKind::End:
            fail(t, TFilterErrorCode::Syntax,
                 QStringLiteral("unerwartetes Ende, Feldname oder Wert erwartet"));
        // This branch covers operators and parentheses that appear where an operand is needed.
        default:
            fail(t, TFilterErrorCode::Syntax,
                 QStringLiteral("Feldname oder Wert erwartet statt '%1'").arg(msgEscape(t.text)));
        }
        take();
        return o;
    }
};

} // namespace

std::unique_ptr<TFilterSyntax> parseFilter(const QString& text, int maxDepth, int maxTerms) {
    // Tokenizing comes first, so character-level errors are raised before any grammar error.
    TFilterParser parser(tokenizeFilter(text), maxDepth, maxTerms);
    return parser.parseAll();
}
