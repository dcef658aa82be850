/*
 * Makes Ed25519 key pairs and detached signatures and checks them through libsodium, initialised
 * once by the first call that asks for it.
 */
#include "platform/signature.h"

#include <sodium.h>

static bool sodiumReady() {
    // sodium_init returns 1 when already initialised, so only -1 is failure; the static keeps the
    // first result for good.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

bool signatureMakeKeyPair(LeaguePublicKey& publicKey, SignatureSecretKey& secretKey) {
    if (!sodiumReady()) return false;
    return crypto_sign_keypair(publicKey.data(), secretKey.bytes.data()) == 0;
}

void signaturePublicKeyOf(const SignatureSecretKey& secretKey, LeaguePublicKey& publicKey) {
    // libsodium's secret key ends with the public key, so this only copies it out.
    crypto_sign_ed25519_sk_to_pk(publicKey.data(), secretKey.bytes.data());
}

void signatureSign(const char* data, size_t size, const SignatureSecretKey& secretKey, LeagueSignature& signature) {
    sodiumReady();
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(data), size,
                         secretKey.bytes.data());
}

bool signatureVerify(const char* data, size_t size, const LeagueSignature& signature,
                     const LeaguePublicKey& publicKey) {
    // With no library, a signature is rejected, never accepted unchecked.
    if (!sodiumReady()) return false;
    return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(data), size,
                                       publicKey.data()) == 0;
}
