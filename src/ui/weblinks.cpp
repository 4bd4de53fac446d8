/*
 * Builds the addresses of the maker's sites and opens targets with the desktop. webBase takes a
 * site's override from the ini file under the section Web, falls back to the built-in entry from
 * siteEntry, and strips trailing slashes. The page and query builders append paths and values
 * encoded by queryValue. shellOpen trims its arguments and hands them to openTarget, which decides
 * between starting an executable, opening an existing file or folder, and opening an address. It
 * turns any exception into 0.
 */
#include "ui/weblinks.h"

#include "common/datetime.h"
#include "common/folders.h"
#include "common/settings.h"
#include "common/strutil.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Pairs a site's ini key with its built-in base address.
struct TSiteEntry {
    const char* key;
    const char* address;
};

// The built-in addresses of the maker's sites, the one place they are written down.
TSiteEntry siteEntry(TWebSite site) {
    switch (site) {
    case TWebSite::Home:
        return {"Home", "https://www.harvok.de"};
    case TWebSite::Shop:
        return {"Shop", "https://shop.harvok.de"};
    case TWebSite::Donate:
        return {"Donate", "https://spende.harvok.de"};
    case TWebSite::Gateway:
        return {"Gateway", "https://info.harvok.de"};
    }
    // Reached only for a value outside the enumeration; the Home entry is used then.
    return {"Home", "https://www.harvok.de"};
}

QString withoutTrailingSlash(QString address) {
    // The loop strips every trailing slash, so a base ending in "//" loses both.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

// A scheme of one letter is a drive, not an address.
bool looksLikeAddress(const QString& target) {
    // The pattern needs at least two characters before the colon, so "C:\data" is not an address
    // but "mailto:" is.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

int openTarget(const QString& target, const QString& parameters) {
    const QFileInfo file(target);
    // An existing path wins over reading the target as an address.
    if (file.exists()) {
        // Executables are started directly with their parameters split like a command line. Other
        // files and folders go to the desktop's handler, which receives no parameters.
        if (file.isFile() && file.isExecutable())
            return QProcess::startDetached(file.absoluteFilePath(), QProcess::splitCommand(parameters))
                       ? shellOpened
                       : shellNoHandler;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())) ? shellOpened
                                                                                       : shellNoHandler;
    }
    if (!looksLikeAddress(target))
        return shellNotFound;
    // Tolerant mode accepts common mistakes, such as unencoded blanks, instead of rejecting the
    // address.
    const QUrl url(target, QUrl::TolerantMode);
    if (!url.isValid())
        return shellNotFound;
    return QDesktopServices::openUrl(url) ? shellOpened : shellNoHandler;
}

} // namespace

QString webBase(TWebSite site) {
    const TSiteEntry e = siteEntry(site);
    // A value made only of blanks counts as unset and selects the built-in address.
    const QString address = iniRead(QStringLiteral("Web"), QLatin1String(e.key)).toString().trimmed();
    return withoutTrailingSlash(address.isEmpty() ? QLatin1String(e.address) : address);
}

QString homePageUrl() {
    return webBase(TWebSite::Home);
}

QString supportUrl() {
    return homePageUrl() + QStringLiteral("/support");
}

QString shopUrl() {
    return webBase(TWebSite::Shop);
}

QString queryValue(const QString& text) {
    return QString::fromLatin1(urlEncode(toAnsi(text), false));
}

QString updateCheckUrl(const QString& programFileName, const QString& version, TDateTime built,
                       const QString& title) {
    // Keeps the text before the first dot: "prog.exe" gives "prog", and "a.b.exe" gives "a".
    const QString name = programFileName.section(QLatin1Char('.'), 0, 0);
    // The date goes in the locale's short format, which may hold blanks or other characters
    // that end a query value; queryValue keeps digits, "." "/" and "-" as they are.
    return webBase(TWebSite::Home) + QStringLiteral("/ver.php?e=") + queryValue(name) +
           QStringLiteral("&v=") + queryValue(version) + QStringLiteral("&d=") +
           queryValue(dateToStr(dateOf(built))) + QStringLiteral("&t=") + queryValue(title);
}

QString updateCheckUrl() {
    return updateCheckUrl(QFileInfo(programFile()).fileName(), appVersion, buildDate(), applicationTitle());
}

QString donateUrl(const QString& title) {
    return webBase(TWebSite::Donate) + QStringLiteral("/donate/?text=") + queryValue(title);
}

QString donateUrl() {
    return donateUrl(applicationTitle());
}

int shellOpen(const QString& target, const QString& parameters) {
    const QString t = target.trimmed();
    if (t.isEmpty())
        return 0;
    try {
        return openTarget(t, parameters.trimmed());
    } catch (...) {
        return 0;
    }
}

void checkUpdate() {
    shellOpen(updateCheckUrl());
}

void goDonate() {
    shellOpen(donateUrl());
}
