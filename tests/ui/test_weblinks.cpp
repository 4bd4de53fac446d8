/*
 * Tests how web addresses are built and handed on. updateCheckUrl builds the ver.php query from
 * the program name, the version, the build date in the current short date format, and the title.
 * checkUpdate and goDonate pass their addresses to the browser, which TUrlRecorder catches
 * instead. shellOpen hands on addresses, files and folders. The site bases come from the Web
 * section of the settings, which SetUp points at one local address.
 */
#include "common/datetime.h"
#include "common/localefmt.h"
#include "support/folderfixture.h"
#include "support/urlrecorder.h"
#include "ui/weblinks.h"

#include <gtest/gtest.h>

namespace {

class WebLinks : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // checkUpdate takes the version from appVersion, so it is fixed here.
        appVersion = QStringLiteral("1.8.5.66");
        // Every site on one host that nothing listens on; the recorder catches the addresses.
        for (const char* key : {"Home", "Shop", "Donate"})
            ASSERT_TRUE(iniWrite("Web", key, "http://127.0.0.1:9/"));
    }

    // German formats are the default; a test case can change them with a nested scope.
    TFormatSettingsScope german{germanFormatSettings()};
    TUrlRecorder browser;
    const QString base = QStringLiteral("http://127.0.0.1:9");
};

// Returns a copy with a new short date format and separator; '/' in the format stands for that
// separator.
TFormatSettings withShortDate(TFormatSettings fs, const QString& format, QChar separator) {
    fs.shortDateFormat = format;
    fs.dateSeparator = separator;
    return fs;
}

} // namespace

TEST_F(WebLinks, UpdateCheckQueryForEveryDateFormat) {
    struct Case {
        const char* name;
        TFormatSettings format;
        const char* query;
    };
    const Case cases[] = {
        {"german", germanFormatSettings(), "e=kalvex&v=1.8.5.66&d=03.05.2014&t=Kalvex"},
        {"english", englishFormatSettings(), "e=kalvex&v=1.8.5.66&d=5/3/2014&t=Kalvex"},
        {"iso", withShortDate(germanFormatSettings(), "yyyy/mm/dd", '-'),
         "e=kalvex&v=1.8.5.66&d=2014-05-03&t=Kalvex"},
        // Separators that would end the value or the query are encoded.
        {"blank", withShortDate(germanFormatSettings(), "dd/ mm yyyy", '.'),
         "e=kalvex&v=1.8.5.66&d=03.%2005%202014&t=Kalvex"},
        {"ampersand", withShortDate(germanFormatSettings(), "dd/mm/yyyy", '&'),
         "e=kalvex&v=1.8.5.66&d=03%2605%262014&t=Kalvex"},
        {"hash", withShortDate(germanFormatSettings(), "dd/mm/yyyy", '#'),
         "e=kalvex&v=1.8.5.66&d=03%2305%232014&t=Kalvex"},
        {"plus", withShortDate(germanFormatSettings(), "dd/mm/yyyy", '+'),
         "e=kalvex&v=1.8.5.66&d=03%2B05%2B2014&t=Kalvex"},
    };
    // The 17:45 time of day is dropped; only the date reaches the query.
    const TDateTime built = encodeDate(2014, 5, 3) + encodeTime(17, 45, 0);
    for (const Case& c : cases) {
        TFormatSettingsScope scope(c.format);
        EXPECT_EQ(updateCheckUrl("kalvex.exe", "1.8.5.66", built, "Kalvex"),
                  base + "/ver.php?" + QLatin1String(c.query))
            << c.name;
    }
    // The name ends at its first "."; title and name are encoded like the donation text.
    EXPECT_EQ(updateCheckUrl("mein kalvex.2.exe", "1.0", built, "Mein Plan ä"),
              base + "/ver.php?e=mein%20kalvex&v=1.0&d=03.05.2014&t=Mein%20Plan%20%E4");
}

TEST_F(WebLinks, DestinationsReachTheBrowser) {
    // The program file name gives the "kalvex" of the e parameter.
    setProgramFile(root + "prog/kalvex.exe");
    appTitle = QStringLiteral("Mein Plan ä");

    checkUpdate();
    goDonate();
    ASSERT_EQ(browser.opened.size(), 2);
    // The d parameter is the date of buildDate(), written by dateToStr.
    EXPECT_EQ(browser.opened[0], base + "/ver.php?e=kalvex&v=1.8.5.66&d=" + dateToStr(dateOf(buildDate())) +
                                     "&t=Mein%20Plan%20%E4");
    EXPECT_EQ(browser.opened[1], base + "/donate/?text=Mein%20Plan%20%E4");

    // Without a setting the maker's own sites, the support page below the home page.
    ASSERT_TRUE(iniWrite("Web", "Home", ""));
    // The support page is the home page with "/support" added.
    EXPECT_EQ(supportUrl(), homePageUrl() + "/support");
    EXPECT_TRUE(homePageUrl().startsWith("https://"));
    EXPECT_FALSE(homePageUrl().endsWith('/'));
    EXPECT_NE(webBase(TWebSite::Gateway), homePageUrl());
}

TEST_F(WebLinks, ShellOpenHandsOnAddressesFilesAndFolders) {
    // Writing the file also provides the docs folder used as a folder target.
    writeFile(root + "docs/liste.txt", "x");
    struct Case {
        QString target;
        int result;
        QString opened; // empty: nothing is opened
    };
    // Blank targets return 0 and open nothing. An address has its blanks percent-encoded, and a
    // path is trimmed and opened as a file URL. A path that does not exist returns shellNotFound,
    // including a drive-letter path such as c:\liste.txt.
    const QList<Case> cases = {
        {"", 0, ""},
        {"   ", 0, ""},
        {"https://www.example.org/a b?x=1", shellOpened, "https://www.example.org/a%20b?x=1"},
        {" " + root + "docs/liste.txt ", shellOpened,
         QUrl::fromLocalFile(root + "docs/liste.txt").toString()},
        {root + "docs", shellOpened, QUrl::fromLocalFile(root + "docs").toString()},
        {root + "docs/fehlt.txt", shellNotFound, ""},
        {"c:\\liste.txt", shellNotFound, ""},
    };
    for (const Case& c : cases) {
        browser.opened.clear();
        EXPECT_EQ(shellOpen(c.target), c.result) << c.target.toStdString();
        EXPECT_EQ(browser.opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened})
            << c.target.toStdString();
    }
}
