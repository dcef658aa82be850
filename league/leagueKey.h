// The board's key file: its Ed25519 secret key as hex, created readable by
// the sysop's account only and never overwritten. The secret key is never
// printed nor logged; only the public key that belongs to it is shown.
#pragma once

#include <string>

#include "codec/leaguePacket.h"
#include "platform/signature.h"

// Makes a new key pair into the file, which must not exist. Returns 0 or a
// file error code (fileErrorExists when there is a key file already).
int leagueKeyCreate(const std::string& path, LeaguePublicKey& publicKey);
// Reads the secret key; 0 or a file error code (fileErrorBadKey for a file
// that is not a key file).
constexpr int fileErrorBadKey = 113;
int leagueKeyRead(const std::string& path, SignatureSecretKey& secretKey);
