// Labels and panels that act on a click of the left mouse button, for the small panels, pictures,
// address lines and blocks of the information windows that open a page or run a command. A click
// counts when the button is released over the widget it was pressed on, as with a button.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

// The press-and-release rule both widgets share.
class TClickTracker {
public:
    void press(QMouseEvent* event) {
        if (event->button() == Qt::LeftButton)
            m_pressed = true;
        // Taken here, so a click on a clickable child never also counts for a clickable parent.
        event->accept();
    }
    // True when the release completes a click on the widget.
    bool release(const QWidget* widget, QMouseEvent* event) {
        const bool click = m_pressed && event->button() == Qt::LeftButton &&
                           widget->rect().contains(event->position().toPoint());
        m_pressed = false;
        return click;
    }

private:
    bool m_pressed = false;
};

class TClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit TClickLabel(QWidget* parent = nullptr) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }
    explicit TClickLabel(const QString& text, QWidget* parent = nullptr) : TClickLabel(parent) {
        setText(text);
    }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override {
        QLabel::mousePressEvent(event);
        m_click.press(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        if (m_click.release(this, event))
            emit clicked();
    }

private:
    TClickTracker m_click;
};

// A panel whose children (labels, pictures) count as part of it: a click on any of them that does
// not take the click itself is a click on the panel.
class TClickPanel : public QFrame {
    Q_OBJECT
public:
    explicit TClickPanel(QWidget* parent = nullptr) : QFrame(parent) { setCursor(Qt::PointingHandCursor); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override { m_click.press(event); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (m_click.release(this, event))
            emit clicked();
    }

private:
    TClickTracker m_click;
};
