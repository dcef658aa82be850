/*
 * Makes an Ed25519 key pair with libsodium, or returns false without writing keys when the library
 * is not ready.
 */
#include "platform/signature.h"

#include <sodium.h>

bool signatureMakeKeyPair(LeaguePublicKey& publicKey, SignatureSecretKey& secretKey) {
    if (!signatureLibraryReady()) return false;
    return crypto_sign_keypair(publicKey.data(), secretKey.bytes.data()) == 0;
}
