// The failure type of the common services.
#pragma once

#include <QString>
#include <stdexcept>

// A failure of a common service (an ini file that cannot be read or written, ...) raised with a
// German message text for the user; what() holds the same text in UTF-8. The dataset layer has
// its own type of the same shape (EDatabaseError); both are std::runtime_error.
class ECommonError : public std::runtime_error {
public:
    explicit ECommonError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
