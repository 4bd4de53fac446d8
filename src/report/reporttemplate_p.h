// A loaded template: the report, its page and its bands with their objects, with every text's
// expressions compiled. Read by templatereader.cpp, laid out by reportlayout.cpp.
#pragma once

#include "report/exprnodes_p.h"
#include "report/reportpage.h"

#include <QByteArray>
#include <QColor>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A piece of an object's text: a literal, or the value of an expression written in "[...]".
struct ReportTextPart {
    QString literal;
    ReportExprPtr expr; // null for a literal
};

struct ReportObject {
    enum Kind { Text, Line, Rect };
    Kind kind = Text;
    QString name;
    QRectF rect; // millimetres from the left margin and the band's top; a Line runs from topLeft to
                 // bottomRight
    std::vector<ReportTextPart> parts;
    QString format; // applied to numbers (formatText) and dates and times (formatDateTime)
    ReportFont font;
    QColor color; // text colour, line colour, frame colour of a Rect (invalid: no frame)
    QColor fill;  // invalid: not filled
    int align = 0x0001 | 0x0020;
    bool wordWrap = true;
    bool stretch = false;      // grows with its text (never shrinks below its height)
    double lineWidth = 0.2646; // millimetres
};

enum class ReportBandType {
    PageHeader,
    ColumnHeader,
    GroupHeader,
    MasterData,
    GroupFooter,
    ReportSummary,
    PageFooter
};

struct ReportBand {
    ReportBandType type = ReportBandType::MasterData;
    QString name;
    double height = 0;       // millimetres; stretching objects may make an instance taller
    ReportExprPtr condition; // GroupHeader: a new group starts when its value changes
    QString dataSource;      // MasterData: the full name of its source; empty = rowCount rows
    int rowCount = 1;        // MasterData without a source
    std::vector<ReportObject> objects;
    bool showsSums = false; // an object shows a SUM (its texts are evaluated after the row is added)
};

struct ReportTemplate {
    QString name;
    QStringList dataSources; // full names
    QSizeF pageSize{210, 297};
    QMarginsF margins{10, 10, 10, 10}; // left, top, right, bottom in millimetres
    std::vector<ReportBand> bands;
    std::vector<ReportAggregateDef> aggregates;
    bool usesTotalPages = false;
};

// Reads our XML template format (docs/report-templates.md). On failure: nullptr and `error` says
// "Zeile <l>, Spalte <c>: <what>".
std::unique_ptr<ReportTemplate> readReportTemplate(const QByteArray& xml, QString& error);

// A colour of the template format: "#rrggbb", a colour name, or a platform colour value "$bbggrr"
// / "$FF0000nn" (nn = a system colour index, mapped to fixed values). Empty and "none" give an
// invalid colour. False for a text that is no colour.
bool parseReportColor(const QString& text, QColor& color);
