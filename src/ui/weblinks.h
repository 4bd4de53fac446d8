// Web links: opening a document, folder, program or address with the desktop's default handler,
// the addresses of the maker's pages, and the two fixed destinations in the browser: the update
// check and the donation page. Nothing here loads a page itself.
#pragma once

#include "common/currency.h"

#include <QString>

// The maker's sites. Each base address is a scheme and host without a trailing "/"; the ini
// file's section "Web" may replace one under the key named here (tests point them at a local
// server): Home "Home", Shop "Shop", Donate "Donate", web-info gateway "Gateway".
enum class TWebSite { Home, Shop, Donate, Gateway };
// The base address of a site: the ini key's value when set, else the built-in one.
QString webBase(TWebSite site);

// The pages the menus and the about box open.
QString homePageUrl(); // the home site's address
QString supportUrl();  // home page address + "/support"
QString shopUrl();     // the shop site's address

// A text as a query value: converted to the ANSI code page and URL-encoded with "%20" for blanks
// (urlEncode of common/strutil.h). Digits, letters, ".", "/", "-", ":" stay as they are; "&",
// "#", "+", "=", "?" and blanks are percent-encoded, so no value can break its query.
QString queryValue(const QString& text);

// The update-check address: Home base + "/ver.php?e=" + the program file's name up to its first
// "." + "&v=" + version + "&d=" + the build date in the locale's short date format + "&t=" +
// title, every value written with queryValue.
QString updateCheckUrl(const QString& programFileName, const QString& version, TDateTime built,
                       const QString& title);
// The same for this program: its file name, appVersion, buildDate() and the application title.
QString updateCheckUrl();

// The donation address: Donate base + "/donate/?text=" + queryValue(title).
QString donateUrl(const QString& title);
// The same with the application title.
QString donateUrl();

// Results of shellOpen; a value above 32 means the target was handed on.
constexpr int shellOpened = 33;
constexpr int shellNotFound = 2;   // neither an existing file or folder nor an address
constexpr int shellNoHandler = 31; // nothing accepted the target

// Opens a target with its default handler: an address (a scheme of two or more letters) in the
// browser or its scheme's handler, an existing file or folder with its associated program, an
// executable file by starting it with the parameters (split like a command line). Blanks around
// the target do not count. Returns 0 for an empty target or when the call fails, else one of the
// values above. Shows no message and does not wait for the started program.
int shellOpen(const QString& target, const QString& parameters = QString());

// Open the update-check and the donation address in the browser; a failure shows nothing.
void checkUpdate();
void goDonate();
