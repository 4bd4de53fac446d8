/*
 * Builds the colour scheme dialog. A list of twenty named schemes, each drawn in its own colour,
 * and three red, green and blue sliders feed one colour into the preview panel and the dialog
 * itself. Picking a scheme colours the dialog, then Col2WahlClick copies that colour back into the
 * sliders. Moving a slider runs tChange, which repaints the preview and the dialog. Saving gives
 * the dialog's colour to every window and writes it to "FormColor". The global Skin points at the
 * instance from construction until that same instance is destroyed.
 */
#include "app/skin.h"

#include "common/convert.h"
#include "common/error.h"
#include "common/messages.h"
#include "common/settings.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <exception>

// Set by the constructor and cleared only by the destructor of the instance it points to, so
// destroying an older dialog never clears a newer one.
TSkin* Skin = nullptr;

namespace {

// One entry of the scheme table: the name shown in the list and the colour passed to TColor.
struct TScheme {
    const char* name; // UTF-8
    quint32 color;
};

// Indexed by list row, because the constructor adds the names in table order; the delegate and
// schemeColor rely on that. Declared with schemeCount elements, so more entries than that do not
// compile.
const TScheme schemes[TSkin::schemeCount] = {
    {"Klassisch (hellgrau)", 0xFF00000Fu},
    {"Hellblau", 0x00FFE1D7u},
    {"Hellrot", 0x00D2E0FFu},
    {"Hellgrün", 0x00D5FFD5u},
    {"Hellbraun", 0x00C2E2E1u},
    {"Hellbraun II", 0x0063C6F5u},
    {"Blau", 0x00FFB093u},
    {"Gelb", 0x009BFFFFu},
    {"Orange", 0x0048A4FFu},
    {"Rot", 0x005A48FFu},
    {"Grün", 0x00BAF829u},
    {"Gras", 0x0080FF80u},
    {"Sand", 0x00CAF8FFu},
    {"Braun", 0x00A7B9D6u},
    {"Grau", 0x00DADADAu},
    {"Pink", 0x00E2C6FFu},
    {"Grünblau", 0x00EAD1B9u},
    {"Himmelblau", 0x00F0CAA6u},
    {"Mischgrün", 0x00C0DCC0u},
    {"Weiss", 0x00FFFFFFu},
};

// Shared by the delegate's size hint and the list's minimum height, so every entry is this tall.
const int itemHeight = 18;

// Each entry filled with its scheme's colour, the name in the window-text colour 20 pixels from
// the left and 1 pixel below the top. The fill hides the usual selection colour, so the selected
// entry gets a frame instead.
class TSchemeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The row number chooses the fill, so an entry always shows the colour of its table index,
    // whatever its text.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // save and restore keep the pen, font and brush set here from leaking into the next entry
        // drawn with the same painter.
        painter->save();
        const QRect r = option.rect;
        painter->fillRect(r, toQColor(TSkin::schemeColor(index.row())));
        painter->setPen(toQColor(clWindowText));
        painter->setFont(option.font);
        painter->drawText(r.adjusted(20, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
        // The frame is inset by 1 pixel and 2 pixels wide, so it stays inside the entry's
        // rectangle and does not overlap its neighbours.
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(toQColor(clHighlight), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }

    // The base width plus the 20 pixels that paint indents the text by, so names are not clipped.
    // The height is fixed rather than taken from the font.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width() + 20, itemHeight};
    }
};

// The tool tip is set by hand because the constructor connects valueChanged only later, so this
// setValue(200) updates no tool tip.
QSlider* makeTrackBar(const char* name, QWidget* parent) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(QLatin1String(name));
    bar->setRange(120, 255);
    bar->setValue(200);
    bar->setTickPosition(QSlider::NoTicks);
    bar->setToolTip(QString::number(bar->value()));
    bar->setMinimumWidth(160);
    return bar;
}

// Each part is written as two upper-case hexadecimal digits, e.g. 200, 120, 255 gives "#C878FF".
QString colorCode(int red, int green, int blue) {
    return QString::asprintf("#%2.2X%2.2X%2.2X", unsigned(red), unsigned(green), unsigned(blue));
}

// Changes the palette only. The Window colour appears because pColWahl has auto-fill switched on
// in the constructor.
void paintPanel(QLabel* panel, TColor color) {
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, toQColor(color));
    pal.setColor(QPalette::WindowText, toQColor(clWindowText));
    panel->setPalette(pal);
}

} // namespace

TSkin::TSkin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Skin"));
    setWindowTitle(QStringLiteral("Skin"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    setToolBarGradient(ToolBar1, true);
    auto makeButton = [this](const char* name, const QString& text) {
        auto* button = new QToolButton(ToolBar1);
        button->setObjectName(QLatin1String(name));
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        ToolBar1->addWidget(button);
        return button;
    };
    btSave = makeButton("btSave", QStringLiteral("Speichern"));
    btCancel = makeButton("btCancel", QStringLiteral("Abbrechen"));

    lbBackColor = new QLabel(QStringLiteral("Hintergrundfarbe wählen"), this);
    lbBackColor->setObjectName(QStringLiteral("lbBackColor"));

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setItemDelegate(new TSchemeDelegate(ListBox1));
    ListBox1->setUniformItemSizes(true);
    for (int i = 0; i < schemeCount; ++i)
        ListBox1->addItem(schemeName(i));
    // Room for 12 entries: 12 × 18 = 216 pixels plus the frame at the top and the bottom.
    ListBox1->setMinimumSize(190, 12 * itemHeight + 2 * ListBox1->frameWidth());

    tr = makeTrackBar("tr", this);
    tg = makeTrackBar("tg", this);
    tb = makeTrackBar("tb", this);

    pColWahl = new QLabel(this);
    pColWahl->setObjectName(QStringLiteral("pColWahl"));
    pColWahl->setAlignment(Qt::AlignCenter);
    pColWahl->setAutoFillBackground(true);
    pColWahl->setFrameShape(QFrame::Panel);
    pColWahl->setFrameShadow(QFrame::Sunken);
    pColWahl->setMinimumHeight(60);

    Col2Wahl = new QPushButton(QStringLiteral("->"), this);
    Col2Wahl->setObjectName(QStringLiteral("Col2Wahl"));
    // Hidden, but its handler still runs from FormShow and ListBox1Click.
    Col2Wahl->setVisible(false);

    auto* mixer = new QGridLayout;
    const std::pair<const char*, QSlider*> bars[] = {{"R", tr}, {"G", tg}, {"B", tb}};
    int row = 0;
    for (const auto& [label, bar] : bars) {
        mixer->addWidget(new QLabel(QLatin1String(label), this), row, 0);
        mixer->addWidget(bar, row, 1);
        ++row;
    }
    mixer->addWidget(pColWahl, row, 0, 1, 2);
    mixer->addWidget(Col2Wahl, row + 1, 0, 1, 2);
    // The empty row below the button takes the spare height, so the sliders and the panel stay at
    // the top.
    mixer->setRowStretch(row + 2, 1);

    auto* choice = new QVBoxLayout;
    choice->addWidget(lbBackColor);
    choice->addWidget(ListBox1, 1);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(12);
    body->addLayout(choice);
    body->addLayout(mixer, 1);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(ToolBar1);
    main->addLayout(body, 1);

    connect(btSave, &QToolButton::clicked, this, [this] { btSaveClick(); });
    connect(btCancel, &QToolButton::clicked, this, [this] { btCancelClick(); });
    connect(Col2Wahl, &QPushButton::clicked, this, [this] { Col2WahlClick(); });
    // A click on the row that is already current emits no currentRowChanged, and keyboard moves
    // emit no itemClicked. Both signals are connected so each case applies the scheme.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    // valueChanged also fires for setValue from code, so each slider that Col2WahlClick changes
    // runs tChange once.
    for (QSlider* bar : {tr, tg, tb}) {
        connect(bar, &QSlider::valueChanged, this, [this, bar](int value) {
            bar->setToolTip(QString::number(value));
            tChange();
        });
        // While the handle is dragged its position follows it in a tool tip.
        connect(bar, &QSlider::sliderMoved, bar,
                [bar](int value) { QToolTip::showText(QCursor::pos(), QString::number(value), bar); });
    }

    // Skin is set before FormCreate. By then all three sliders exist, so tChange starts the dialog
    // at their start mix of 200, 200, 200.
    Skin = this;
    FormCreate();
}

TSkin::~TSkin() {
    if (Skin == this)
        Skin = nullptr;
}

QString TSkin::schemeName(int index) {
    return index >= 0 && index < schemeCount ? QString::fromUtf8(schemes[index].name) : QString();
}

TColor TSkin::schemeColor(int index) {
    if (index >= 0 && index < schemeCount)
        return TColor(schemes[index].color);
    // Any index outside the table, including -1 for no selection, falls back to the main form's
    // colour.
    return formColor(mainForm());
}

void TSkin::Ini(TColor def) {
    // The colour is stored as decimal text, so the default is def written the same way before
    // strInt converts it back.
    const QString stored = iniRead(QString(), QStringLiteral("FormColor"), QString::number(def)).toString();
    setColor(strInt(stored));
}

int TSkin::ShowModal() {
    return dialogs()->showModal(this);
}

void TSkin::FormCreate() {
    tChange();
}

// Centred on the main form's frame when there is one. Col2WahlClick then aligns the sliders with
// the colour the dialog has at this moment.
void TSkin::FormShow() {
    if (QWidget* main = mainForm()) {
        QRect r = frameGeometry();
        r.moveCenter(main->frameGeometry().center());
        move(r.topLeft());
    }
    Col2WahlClick();
}

void TSkin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TSkin::tChange() {
    const TColor color = makeColor(tr->value(), tg->value(), tb->value());
    paintPanel(pColWahl, color);
    pColWahl->setText(colorCode(tr->value(), tg->value(), tb->value()));
    setColor(color, this);
}

void TSkin::Col2WahlClick() {
    const TColor color = formColor(this);
    // This paint remains only if no slider changes value. Otherwise tChange repaints the panel
    // with the slider mix.
    paintPanel(pColWahl, color);
    const TRGB rgb = colorRGB(color);
    tr->setValue(rgb.red);
    tg->setValue(rgb.green);
    tb->setValue(rgb.blue);
    setColor(color, this);
}

void TSkin::ListBox1Click() {
    // With no row selected, currentRow is -1 and the dialog takes the main form's colour.
    setColor(schemeColor(ListBox1->currentRow()), this);
    Col2WahlClick();
}

void TSkin::btSaveClick() {
    const TColor color = formColor(this);
    // The colour goes to every window before the write, so after a failed write the windows keep
    // it while the dialog stays open.
    setColor(color);
    try {
        iniWrite(QString(), QStringLiteral("FormColor"), QString::number(color));
    } catch (const std::exception& e) {
        errMsg(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

// No colour is restored: windows coloured by an earlier save keep their colour, and the dialog
// keeps its preview.
void TSkin::btCancelClick() {
    reject();
}
