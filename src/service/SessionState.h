#pragma once
// The one process-wide record of values that the pages, the request executor and the account
// calls share. Read and written on the user-interface thread only.
#include <QString>

struct SessionState {
    QString BaseUrl;            // origin of the web service, no trailing slash
    QString RegistryPath;       // settings key of the stored token
    QString BuildDate;          // Solar date of the build, set when the main window is created
    QString TodayDate;          // Solar date string of the start-up day
    QString TodayText;          // long form of the start-up day
    QString AccessToken;
    QString AccessTokenExpiry;  // "hh:nn:ss" after which the access token is renewed
    QString UserName;
    QString ShopName;
    QString UserId;             // "userId" and "shopId" of the user information, as whole numbers
    QString ShopId;             // in text; they key the user's preferences and
                                // the drawer's closings
    bool DimOnModal = true;
};

// The session of this process.
SessionState& Session();
// Puts every field back to its initial value (tests start each case from a fresh session).
void ResetSession();
