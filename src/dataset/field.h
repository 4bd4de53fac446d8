// Field definitions and field objects of a dataset.
#pragma once

#include "common/currency.h"
#include "dataset/fieldtypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QIODevice;
class TDataSet;

// Horizontal alignment of a field's text in a grid.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// One column definition. Size is the width in characters for text types (0 = 20 for ftString),
// ignored otherwise. Precision counts decimals of ftFloat/ftBCD (0 = not set).
struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    int Precision = 0;
    bool Required = false;
};

// The ordered list of column definitions of a dataset. Names are matched without letter case.
class TFieldDefs {
public:
    TFieldDef& Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    void Clear() { m_defs.clear(); }
    int Count() const { return int(m_defs.size()); }
    int IndexOf(const QString& name) const; // -1 when absent
    const TFieldDef* Find(const QString& name) const; // nullptr when absent
    TFieldDef& operator[](int i) { return m_defs[i]; }
    const TFieldDef& operator[](int i) const { return m_defs[i]; }
    const QList<TFieldDef>& Items() const { return m_defs; }
    bool operator==(const TFieldDefs& o) const;

private:
    QList<TFieldDef> m_defs;
};

// A field of the current record of its dataset. Reading gives the current record's value (or, while
// a grid paints, the value of the row being painted); writing needs the dataset in edit or insert
// state, else EDatabaseError. Values as variants: text QString, integer types int (ftLargeint
// qlonglong), ftBoolean bool, ftFloat and the currency types double, date types QDateTime, ftBlob
// QByteArray, memo types QString; null is an invalid QVariant.
// Field objects live as long as their dataset and survive Close/Open and loading a file whose
// field definitions have the same names and types; a field whose definition a load replaced stays
// allocated until the dataset goes, reads null and raises on writing.
// Text types hold at most Size characters (20 when Size is 0): a longer text raises EDatabaseError
// naming the field and the width (nothing is cut). An empty text stores null.
class TField {
public:
    // Handlers. OnGetText fills `text`; displayText is true for DisplayText, false for Text.
    using TGetTextEvent = std::function<void(TField* sender, QString& text, bool displayText)>;
    using TSetTextEvent = std::function<void(TField* sender, const QString& text)>;

    TField(TDataSet* dataSet, const TFieldDef& def, int index);
    virtual ~TField();

    TDataSet* DataSet() const { return m_dataSet; }
    const QString& FieldName() const { return m_def.Name; }
    TFieldType DataType() const { return m_def.DataType; }
    int Size() const { return m_def.Size; }
    int Precision() const { return m_def.Precision; }
    int Index() const { return m_index; } // 0-based position in Fields
    virtual bool IsBlob() const { return false; }

    bool Required = false;
    QString DisplayFormat; // number pattern for DisplayText, e.g. "#0.00"; empty = plain

    // Display properties. Setting one to a new value tells the dataset's data sources
    // (TDataSource::fieldChanged), so grids follow without a reload.
    bool ReadOnly() const { return m_readOnly; } // default false; writing raises when set
    void SetReadOnly(bool on);
    bool Visible() const { return m_visible; } // default true; a hidden field is no grid column
    void SetVisible(bool on);
    const QString& DisplayLabel() const { return m_displayLabel; } // empty: DisplayName is the name
    void SetDisplayLabel(const QString& label);
    int DisplayWidth() const { return m_displayWidth; } // characters; 0 = derived from type and size
    void SetDisplayWidth(int width);
    // Default: right for the number types (integers, float, currency, BCD, auto-increment), else left.
    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TGetTextEvent OnGetText;
    TSetTextEvent OnSetText;

    QString DisplayName() const { return m_displayLabel.isEmpty() ? m_def.Name : m_displayLabel; }
    int EffectiveDisplayWidth() const;

    bool IsNull() const;
    void Clear(); // set null

    QVariant Value() const;
    void SetValue(const QVariant& v); // converts from text and numbers; raises on a bad conversion

    QString AsString() const; // null gives ""
    void SetAsString(const QString& s);
    int AsInteger() const; // null gives 0
    void SetAsInteger(int v);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 v);
    double AsFloat() const;
    void SetAsFloat(double v);
    TCurrency AsCurrency() const;
    void SetAsCurrency(TCurrency v);
    bool AsBoolean() const;
    void SetAsBoolean(bool v);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime v);
    QByteArray AsBytes() const; // raw content of blob and memo fields; AsString encoded UTF-8 otherwise
    void SetAsBytes(const QByteArray& v);

    // Text: through OnGetText(displayText=false) when set, else AsString.
    QString Text() const;
    // Through OnSetText when set, else SetAsString.
    void SetText(const QString& text);
    // Through OnGetText(displayText=true) when set, else the value formatted with DisplayFormat.
    QString DisplayText() const;

protected:
    TDataSet* m_dataSet;
    TFieldDef m_def;
    int m_index;

private:
    void displayChanged();
    bool m_readOnly = false;
    bool m_visible = true;
    QString m_displayLabel;
    int m_displayWidth = 0;
    TAlignment m_alignment = taLeftJustify;
    friend class TDataSet;
    friend class TClientDataSet;
};

// Binary and memo content. Streams and files take the raw bytes of the content.
class TBlobField : public TField {
public:
    using TField::TField;
    bool IsBlob() const override { return true; }
    int BlobSize() const;
    void SaveToStream(QIODevice& out) const;
    void LoadFromStream(QIODevice& in); // replaces the content with everything left in the stream
    void SaveToFile(const QString& fileName) const; // raises when the file cannot be written
    void LoadFromFile(const QString& fileName);     // raises when the file cannot be read
};
