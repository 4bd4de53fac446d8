// A report: a template read from our XML template format (docs/report-templates.md), the data
// sources it reads, and the pages of its last preparation.
#pragma once

#include "report/reportpage.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;

// A source of rows for a data band or of values for expressions. A template names it by its full
// name ("frep.dbReport"); expressions address it by its user name (<dbReport."Nr">).
class ReportDataSource {
public:
    ReportDataSource(QString fullName, QString userName);
    virtual ~ReportDataSource();
    ReportDataSource(const ReportDataSource&) = delete;
    ReportDataSource& operator=(const ReportDataSource&) = delete;

    const QString& fullName() const { return m_fullName; }
    const QString& userName() const { return m_userName; }

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The value of field `name` in the current row; an invalid QVariant for no value (a NULL) and
    // for an unknown name (`hasField` tells them apart). Letter case of names is ignored.
    virtual QVariant value(const QString& name) const = 0;
    virtual bool hasField(const QString& name) const = 0;
    // The names of the fields when the source knows them, else empty. A group footer reads the
    // values of its group's last row through them after the source has moved on.
    virtual QStringList fieldNames() const { return QStringList(); }

private:
    QString m_fullName;
    QString m_userName;
};

// The dataset bridge: rows of a dataset in its current order and filter. The report never opens,
// closes or edits the dataset; it moves the current record (and leaves it at the end).
class ReportDataSetSource : public ReportDataSource {
public:
    // The dataset is not owned and must outlive the source; nullptr gives a source without rows.
    ReportDataSetSource(QString fullName, QString userName, TDataSet* dataSet);

    TDataSet* dataSet() const { return m_dataSet; }

    // A closed (inactive) dataset has no rows.
    void first() override;
    void next() override;
    bool eof() const override;
    // Field values are the fields' typed values: currency as TCurrency in a QVariant is avoided,
    // amounts come as double (exact to the ten-thousandth when read back with
    // TCurrency::fromDouble), dates as QDateTime, texts as QString, integers as int or qint64.
    QVariant value(const QString& name) const override;
    bool hasField(const QString& name) const override;
    QStringList fieldNames() const override;

private:
    TDataSet* m_dataSet;
};

// A user data source: one row whose values come from a callback (the callback may leave the value
// untouched, which means no value).
class ReportUserSource : public ReportDataSource {
public:
    using ValueHandler = std::function<void(const QString& varName, QVariant& value)>;
    // `fields` are the names the source answers for; the handler gets the name as the template
    // spells it in the field list (the letter case of `fields`).
    ReportUserSource(QString fullName, QString userName, QStringList fields, ValueHandler handler);

    const QStringList& fields() const { return m_fields; }

    // Exactly one row: first() makes it current, next() moves past it.
    void first() override;
    void next() override;
    bool eof() const override;
    // The handler's answer for a known field (asked at every call, never cached); invalid for an
    // unknown field or when there is no handler.
    QVariant value(const QString& name) const override;
    bool hasField(const QString& name) const override;
    QStringList fieldNames() const override { return m_fields; }

private:
    QStringList m_fields;
    ValueHandler m_handler;
    bool m_eof = false;
};

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // Reads a template. On failure the report keeps its previous template, lastError() says what
    // and where ("Zeile 12, Spalte 5: ..."), and the result is false. loadFromFile sets fileName()
    // on success; loadFromData leaves it empty. A successful load replaces name() by the template's
    // report name and drops the pages of an earlier preparation.
    bool loadFromFile(const QString& fileName);
    bool loadFromData(const QByteArray& xml);
    // Whether a template has been loaded successfully.
    bool isLoaded() const;
    QString fileName() const;
    void setFileName(const QString& fileName);

    // The report name (the template's, replaced by the caller before a run); the title of exports.
    QString name() const;
    void setName(const QString& name);

    // Sources are matched to the template's data source list by full name; the report does not own
    // them, and they must outlive every prepare(). Adding a source with the full name of one
    // already added replaces it.
    void addDataSource(ReportDataSource* source);
    void clearDataSources();

    // Lays the template out into pages from the sources' current content. False (and lastError())
    // when no template is loaded, the template names a source that is missing or an expression
    // fails; the pages of the previous preparation are then dropped.
    bool prepare();
    const std::vector<ReportPage>& pages() const;

    // Set by the preview window before a run; used by print(). Empty means the default printer.
    QString printerName() const;
    void setPrinterName(const QString& name);

    // The message of the last failed load or prepare; empty after a success.
    QString lastError() const;

signals:
    // After every successful prepare().
    void prepared();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
