// The process-wide folders of the program, its title, version and build time, and the short
// file-name notations resolved against the folders. Folder values end in "/" (except appDataDir
// taken from "Sotrava_Dat", used unchanged).
#pragma once

#include "common/currency.h"

#include <QString>

extern QString docDir;      // user documents folder (XDG documents when it exists, else home)
extern QString appDir;      // user application-data folder (XDG config home), else docDir
extern QString exeDir;      // folder of the program file
extern QString dataDir;     // the program's data folder
extern QString appDataDir;  // the program's application-data folder, home of the ini file
extern QString appTitle;    // application title remembered by appInit
extern QString appVersion;  // program version text, set by appInit
extern QString productCode; // two-letter product code, set by the program before appInit
extern int portableMode;    // -1 not yet read, 0 off, > 0 portable layout
extern int envMode;         // -1 environment not consulted, 0 consult at next setDirs, 1 in use

// The start-up routine of the common services: remembers the application title (when appTitle is
// empty), runs setDirs(create), and reads the version text.
void appInit(bool create = true);

// The load-time set-up of the common services: the locale format object is read from the system
// locale with the currency symbol cleared (currency values format as bare numbers), and the
// folders are computed once without creating anything (setDirs(false)).
void loadCommonServices();

// The build time of the program: KX_BUILD_EPOCH / 86400 + 25569 (UTC based).
TDateTime buildDate();

// Computes every folder variable. With create, makes appDataDir and dataDir (with parents) and,
// when dataDir exists, makes it the current folder. portableMode is read from the ini file next
// to the program only while it is negative; envMode 0 turns to 1 when "Sotrava_Doc" is set.
void setDirs(bool create);

// Full path for a file name. name: "" is the program file; ".ext" the program name with that
// extension; "../" steps up from the base; "/x" is absolute. base: "" or "*" dataDir, "**"
// appDataDir, "#p" exeDir, otherwise a folder (or a file, reduced to its folder). Never fails
// and checks nothing on disk.
QString getFileName(const QString& name, const QString& base = QString());

// The program file (full path) and its name without folder and extension, as the folder and
// settings routines see them. Taken from the running executable unless overridden; tests set a
// fake program file to re-run setDirs against temporary folders. An empty text restores the real
// one.
QString programFile();
QString programName();
void setProgramFile(const QString& fullPath);

// The shell folders before any fallback (without trailing "/"). Tests may override them; an empty
// text restores the real lookup.
QString specialDocDir();
QString specialAppDir();
void setSpecialDirs(const QString& documents, const QString& appData);

// Value of an environment variable, empty when unset.
QString getEnv(const QString& name);

// The application title: appTitle, or while that is empty the Qt application name (the program
// file's name unless the program set another), or the program name before Qt runs.
QString applicationTitle();
