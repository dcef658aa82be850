/*
 * Writes and reads the board's secret key as a fixed header followed by hex and a line end.
 * Reading accepts only what creating writes, apart from the line ends after the hex.
 */
#include "league/leagueKey.h"

#include "platform/dosFile.h"
#include "platform/leagueFiles.h"

static const char* const keyHeader = "clayvorantis-league-key: 1\nsecret: ";

int leagueKeyCreate(const std::string& path, LeaguePublicKey& publicKey) {
    SignatureSecretKey secretKey;
    // Fails before the path is touched, so no empty key file is left.
    if (!signatureMakeKeyPair(publicKey, secretKey)) return fileErrorRead;
    std::string text = keyHeader + leagueHex(secretKey.bytes.data(), secretKey.bytes.size()) + "\n";
    return leagueFileCreatePrivate(path, text);
}

int leagueKeyRead(const std::string& path, SignatureSecretKey& secretKey) {
    std::string text;
    int error = leagueFileRead(path, text, 1024);
    if (error != 0) return error;
    std::string header = keyHeader;
    // A file shorter than the header compares unequal too, so substr below never starts past the
    // end.
    if (text.compare(0, header.size(), header) != 0) return fileErrorBadKey;
    std::string hex = text.substr(header.size());
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    if (!leagueUnhex(hex, secretKey.bytes.data(), secretKey.bytes.size())) return fileErrorBadKey;
    return 0;
}
