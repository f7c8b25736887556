#pragma once
// The program's own failures: one exception type carrying a UTF-8 message. Code that adds
// context wraps with std::throw_with_nested; the error report shows the innermost message.
#include <QString>
#include <stdexcept>

namespace Quillon {

class QuillonError : public std::runtime_error {
public:
    explicit QuillonError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A request that reached the service, or may have, but whose answer was lost or unreadable
// (the time limit ran out, the connection broke during the answer, the answer was no JSON
// table). The service may have carried the request out: a page that registers something says
// so instead of letting the user simply try again.
class AnswerLostError : public QuillonError {
public:
    explicit AnswerLostError(const QString& message, bool stillUnderWay = false)
        : QuillonError(message), m_stillUnderWay(stillUnderWay)
    {
    }
    // The time limit ended the wait: the service may still be carrying the request out.
    bool stillUnderWay() const { return m_stillUnderWay; }

private:
    bool m_stillUnderWay;
};

// The message of the innermost exception of a nested chain (std::throw_with_nested).
QString InnermostMessage(const std::exception& e);

} // namespace Quillon
