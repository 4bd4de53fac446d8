// A text read in place where it is stored: Latin-1 bytes when every character is below U+0100,
// else UTF-16 code units. Either way its units are the text's UTF-16 code units, so sizes,
// positions and the code-unit order are the same as those of the QString it stands for.
#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <cstring>

class TTextView {
public:
    constexpr TTextView() = default;
    constexpr TTextView(QStringView s) : m_data(s.utf16()), m_form(quint64(s.size()) | utf16Form) {}
    constexpr TTextView(QLatin1StringView s) : m_data(s.data()), m_form(quint64(s.size())) {}

    bool isLatin1() const { return !(m_form & utf16Form); }
    qsizetype size() const { return qsizetype(m_form & ~utf16Form); }
    bool isEmpty() const { return size() == 0; }
    // Only for the matching form.
    QLatin1StringView latin1() const { return QLatin1StringView(static_cast<const char*>(m_data), size()); }
    QStringView utf16() const { return QStringView(static_cast<const char16_t*>(m_data), size()); }
    char16_t at(qsizetype i) const {
        return isLatin1() ? char16_t(static_cast<const uchar*>(m_data)[i])
                          : static_cast<const char16_t*>(m_data)[i];
    }
    QString toString() const { return isLatin1() ? QString(latin1()) : utf16().toString(); }
    // Calls f with the QLatin1StringView or the QStringView.
    template <class F> decltype(auto) visit(F&& f) const { return isLatin1() ? f(latin1()) : f(utf16()); }

    // Negative, zero or positive; case-sensitive is plain code-unit order.
    int compare(TTextView other, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        if (cs == Qt::CaseSensitive && isLatin1() && other.isLatin1()) {
            const qsizetype n = size() < other.size() ? size() : other.size();
            const int c = n ? std::memcmp(m_data, other.m_data, size_t(n)) : 0;
            return c != 0 ? c : (size() < other.size() ? -1 : (size() > other.size() ? 1 : 0));
        }
        return visit([&](auto a) { return other.visit([&](auto b) { return a.compare(b, cs); }); });
    }
    bool operator==(TTextView other) const { return size() == other.size() && sameUnits(0, other); }
    bool operator!=(TTextView other) const { return !(*this == other); }
    // Whether the units from position at on are those of part; at + part.size() <= size().
    bool sameUnits(qsizetype at, TTextView part) const {
        if (part.size() == 0)
            return true;
        if (isLatin1() == part.isLatin1())
            return std::memcmp(static_cast<const char*>(m_data) + at * unitBytes(), part.m_data,
                               size_t(part.size()) * unitBytes()) == 0;
        for (qsizetype i = 0; i < part.size(); ++i)
            if (this->at(at + i) != part.at(i))
                return false;
        return true;
    }
    // An empty part is found in every text, the empty one included.
    bool startsWith(TTextView part, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        if (cs == Qt::CaseSensitive || part.isEmpty())
            return size() >= part.size() && sameUnits(0, part);
        return visit([&](auto a) { return part.visit([&](auto b) { return a.startsWith(b, cs); }); });
    }
    bool endsWith(TTextView part, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        if (cs == Qt::CaseSensitive || part.isEmpty())
            return size() >= part.size() && sameUnits(size() - part.size(), part);
        return visit([&](auto a) { return part.visit([&](auto b) { return a.endsWith(b, cs); }); });
    }
    bool contains(TTextView part, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
        if (part.isEmpty())
            return true;
        return visit([&](auto a) { return part.visit([&](auto b) { return a.contains(b, cs); }); });
    }

private:
    size_t unitBytes() const { return isLatin1() ? 1 : 2; }

    // Two words, so that a view travels in registers.
    static constexpr quint64 utf16Form = quint64(1) << 63;
    const void* m_data = "";
    quint64 m_form = 0; // the size, with utf16Form set for UTF-16 units
};
