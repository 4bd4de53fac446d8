// Compiles arbitrary text as a filter over a fixed set of fields and evaluates it on a few records.
// A rejected text (EFilterError) is fine when its position lies within the text (or just after it)
// and its message shows no control character raw; anything else that escapes, and every sanitizer
// report, is a fault.
#include "dataset/filterexpr.h"
#include "dataset/filterlike.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

struct FuzzField {
    const char* name;
    TFieldType type;
};

const FuzzField kFields[] = {
    {"Nr", ftString},     {"Bezeichnung", ftMemo}, {"Anzahl", ftInteger},    {"Betrag", ftCurrency},
    {"Aktiv", ftBoolean}, {"Datum", ftDateTime},   {"Wert", ftFloat},        {"Gross", ftLargeint},
    {"Bild", ftBlob},     {"Zeit", ftTime},        {"Feld mit ]", ftString},
};
constexpr int kFieldCount = int(sizeof(kFields) / sizeof(kFields[0]));

class FuzzRecord : public TFilterRecord {
public:
    bool null = false;
    qint64 ints[kFieldCount] = {};
    double floats[kFieldCount] = {};
    QString texts[kFieldCount];

    bool isNull(int) const override { return null; }
    qint64 intValue(int f) const override { return ints[f]; }
    double floatValue(int f) const override { return floats[f]; }
    TTextView textValue(int f) const override { return QStringView(texts[f]); }
};

std::vector<FuzzRecord> makeRecords() {
    // Values, extremes, nulls, and zeros with empty texts that have no storage.
    std::vector<FuzzRecord> records(4);
    FuzzRecord& a = records[0];
    for (int f = 0; f < kFieldCount; ++f) {
        a.ints[f] = f == 3 ? 45000000 : 13;
        a.floats[f] = 45366.5;
        a.texts[f] = QStringLiteral("Lohn Mann 100%_ä\U0001D11E");
    }
    FuzzRecord& b = records[1];
    for (int f = 0; f < kFieldCount; ++f) {
        b.ints[f] = f % 2 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        b.floats[f] = -1e300;
        b.texts[f] = QString(300, u'a');
    }
    records[2].null = true;
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<FuzzRecord> records = makeRecords();
    if (size == 0)
        return 0;
    TFilterOptions options;
    options.caseInsensitive = data[0] & 1;
    options.resolveField = [](const QString& name, TFilterField& out) {
        for (int i = 0; i < kFieldCount; ++i) {
            if (name.compare(QLatin1String(kFields[i].name), Qt::CaseInsensitive) == 0) {
                out.index = i;
                out.type = kFields[i].type;
                return true;
            }
        }
        return false;
    };
    if (data[0] & 2) {
        options.readDate = [](const QString& text, double& out) {
            bool ok = false;
            out = text.toDouble(&ok);
            return ok;
        };
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        const auto filter = TFilterExpr::compile(text, options);
        for (const FuzzRecord& r : records)
            filter->matches(r);
    } catch (const EFilterError& e) {
        if (e.position() < 1 || e.position() > text.size() + 1)
            std::abort();
        for (const QChar c : e.message())
            if (c.category() == QChar::Other_Control)
                std::abort();
    }
    // The matcher on its own, with the text split into value and pattern.
    const qsizetype half = text.size() / 2;
    filterLikeMatch(QStringView(text).left(half), QStringView(text).mid(half), options.caseInsensitive);
    return 0;
}
