// The failure type of the dataset layer.
#pragma once

#include <QString>
#include <stdexcept>

// Every failure inside a dataset (refused post, unknown field, bad filter, unreadable file, ...)
// is raised as EDatabaseError carrying a German or English message text for the user.
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
