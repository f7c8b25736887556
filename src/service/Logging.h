#pragma once
// The logging categories of the service client and the helpers above it, one per area, so that
// a single rule (QT_LOGGING_RULES="quillon.transport.debug=true") turns one area's messages on.
//
// Nothing logged here carries a token, a sign-in or acceptance code, an Authorization header or
// a request or answer body; a mobile number appears only as its last four digits (MaskedMobile).
#include <QLoggingCategory>
#include <QString>

// Requests and their outcomes: one line each (service/RequestLog.h); debug messages are off by default.
Q_DECLARE_LOGGING_CATEGORY(lcTransport)
// Sign-in, one-time codes, access tokens and the user's information.
Q_DECLARE_LOGGING_CATEGORY(lcAccount)
// Answers read into result tables.
Q_DECLARE_LOGGING_CATEGORY(lcMapping)
// The settings file that keeps the tokens.
Q_DECLARE_LOGGING_CATEGORY(lcTokens)
// The version file and the updater.
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
// Service calls made for the signed-in session.
Q_DECLARE_LOGGING_CATEGORY(lcSession)

namespace Quillon {

// A mobile number as it may appear in a log: every character but the last four replaced by '*'.
QString MaskedMobile(const QString& mobile);

} // namespace Quillon
