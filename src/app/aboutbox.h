// The about box: the program's name, version and build date, the maker's notice, address and
// pages, the terms of use and the donation picture.
#pragma once

#include <QDialog>
#include <QStringList>

class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;
class TClickLabel;
class TClickPanel;

// The terms-of-use lines the program entry puts into the about box's memo.
QStringList aboutTerms();

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // Builds the box (caption "Info") and runs FormCreate; the donation picture stays hidden until
    // the program shows it. The instance becomes AboutBox.
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override; // clears AboutBox when it is this instance

    // Shows the box modally through the dialog seam; returns its result.
    int ShowModal();
    // The memo's text, one paragraph per line, each centred.
    void setTerms(const QStringList& lines);

    // Handlers.
    void FormCreate(); // home page and shop texts, the maker block's two drawing areas
    // Centred on the main form; Prog, lVer and Ver filled; the memo's caret at its start with
    // nothing selected; the focus on btOk.
    void FormShow();
    void btOkClick();       // closes the box accepted
    void btSupportClick();  // shellOpen(supportUrl())
    void lbShopClick();     // shellOpen(shopUrl())
    void lbHomepageClick(); // shellOpen of the address lbHomepage shows; also a click on the block
    void btDonateClick();   // goDonate

    QLabel* Prog = nullptr;            // application title, centred, bold italic
    QLabel* lVer = nullptr;            // "Version"
    QLabel* Ver = nullptr;             // version ", " build date (short date)
    QLabel* lNotice = nullptr;         // the maker's rights notice
    TClickPanel* pMaker = nullptr;     // the maker block: logo, address lines, home page
    QLabel* pLogo = nullptr;           // drawing area, white with the maker's logo
    QFrame* pBar = nullptr;            // drawing area, a thin red bar
    QLabel* lAddress = nullptr;        // the maker's address lines
    TClickLabel* lbHomepage = nullptr; // the home page address, blue and underlined
    TClickLabel* lbShop = nullptr;     // "Shop: " and the shop address
    QTextEdit* Memo = nullptr;         // terms of use, read-only, borderless, centred
    QPushButton* btOk = nullptr;
    QPushButton* btSupport = nullptr; // "&Support"
    TClickLabel* btDonate = nullptr;  // donation picture, hint "Freiwillige Spende"

protected:
    void showEvent(QShowEvent* event) override;
};

// The one instance, created at start-up; nullptr before and after.
extern TAboutBox* AboutBox;
