#pragma once
// The request executor: the one path by which pages fetch and send business data.
#include "service/HttpTransport.h"
#include "service/Json.h"

#include <QString>

namespace Quillon {
class ResultTable;
} // namespace Quillon

namespace TLib {

// Sends one request to Session().BaseUrl + `Endpoint` with "Authorization: Bearer <AccessToken>"
// and loads the JSON answer into `AMemTable` (see Quillon::LoadJsonIntoTable).
//
// - `Loading`: the please-wait window is shown for the whole call, also when it fails.
// - `JSONBody`: borrowed, never changed; when given it is sent as compact JSON with the content
//   type application/json, whatever the method.
// - `ArrayField`: the member holding the rows when the answer is an object; may be empty.
//
// The table is closed first. A 401 or 403 answer is repeated once, unchanged. Failures throw
// QuillonError: "API Error <status> - <status text>" for any other status, "Invalid JSON
// response format" when the answer is no JSON array or object, a Persian text for transport
// failures (the time limit of ApiTimeoutMs() included). After any failure the table is closed
// and counts no rows; its column set stays.
//
// A call started while another service call is under way (a timer or a queued call run while
// the first one waits) is refused with Quillon::BusyText() before it shows the please-wait
// window or touches its table.
void Api_Execute(const QString& Endpoint, ApiMethod Method, Quillon::ResultTable* AMemTable, bool Loading,
                 const Quillon::Json* JSONBody = nullptr, const QString& ArrayField = {});
void Api_Execute(const QString& Endpoint, ApiMethod Method, Quillon::ResultTable* AMemTable, bool Loading,
                 const Quillon::Json& JSONBody, const QString& ArrayField = {});
// The body given as JSON text (empty text: no body); text that is not JSON throws.
void Api_Execute(const QString& Endpoint, ApiMethod Method, Quillon::ResultTable* AMemTable, bool Loading,
                 const QString& JSONBody, const QString& ArrayField = {});

// Encodes one value for a query string: letters, digits and ! $ ' ( ) * - . @ _ stay, a blank
// becomes "+", every other character its UTF-8 bytes as %XX (upper-case hexadecimal).
QString Api_EncodeParameter(const QString& parameter);

} // namespace TLib
