// The donation panel: a short plea and a picture that opens the maker's donation page; the main
// window docks it into the panel at the right of its plan page.
#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class TClickLabel;

// The donation picture, 57 pixels high on a transparent background, drawn at run time; the about
// box shows it too.
QPixmap donateImage();

class TDonateForm : public QWidget {
    Q_OBJECT
public:
    // A window of 252 x 135, hidden until docked. The instance becomes DonateForm.
    explicit TDonateForm(QWidget* parent = nullptr);
    ~TDonateForm() override; // clears DonateForm when it is this instance

    // Opens the donation page (goDonate).
    void btDonateClick();

    QLabel* Label1 = nullptr;        // the plea, centred and word-wrapped above the picture
    TClickLabel* btDonate = nullptr; // the picture, hint "Freiwillige Spende"
};

// The one instance, created at start-up; nullptr before and after.
extern TDonateForm* DonateForm;
