// Catches what the program hands to the desktop's default handlers: while a recorder exists, every
// address of the schemes http, https and file that QDesktopServices::openUrl receives is noted
// here instead of starting a browser or another program.
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    TUrlRecorder() {
        for (const QString& s : schemes())
            QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~TUrlRecorder() override {
        for (const QString& s : schemes())
            QDesktopServices::unsetUrlHandler(s);
    }

    // The opened addresses, fully encoded, in order.
    QStringList opened;

    Q_INVOKABLE void open(const QUrl& url) { opened << url.toString(QUrl::FullyEncoded); }

private:
    static QStringList schemes() {
        return {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file")};
    }
};
