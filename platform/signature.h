// Ed25519 signatures for the league's packets: a board's key pair, a
// signature over exact bytes, and its check. The secret key is held in a
// record that nothing prints; the key file keeps it as hex.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "codec/leaguePacket.h"

constexpr size_t signatureSecretKeyBytes = 64;

struct SignatureSecretKey {
    std::array<uint8_t, signatureSecretKeyBytes> bytes{};
};

// Whether the signing library could be started (it is, at the first call).
bool signatureLibraryReady();
// A new key pair from the system's random source; false when none can be had.
bool signatureMakeKeyPair(LeaguePublicKey& publicKey, SignatureSecretKey& secretKey);
// The public key that belongs to a secret key.
void signaturePublicKeyOf(const SignatureSecretKey& secretKey, LeaguePublicKey& publicKey);
// The detached signature of size bytes at data.
void signatureSign(const char* data, size_t size, const SignatureSecretKey& secretKey, LeagueSignature& signature);
// True only when the signature is the key's over exactly these bytes.
bool signatureVerify(const char* data, size_t size, const LeagueSignature& signature,
                     const LeaguePublicKey& publicKey);
