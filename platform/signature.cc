#include "platform/signature.h"

#include <sodium.h>

// The signing and the checks are the same in the real platform and the
// test double (the double signs for real, so the tests check true
// signatures); only where a key pair comes from differs.

bool signatureLibraryReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void signaturePublicKeyOf(const SignatureSecretKey& secretKey, LeaguePublicKey& publicKey) {
    crypto_sign_ed25519_sk_to_pk(publicKey.data(), secretKey.bytes.data());
}

void signatureSign(const char* data, size_t size, const SignatureSecretKey& secretKey, LeagueSignature& signature) {
    signatureLibraryReady();
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(data), size,
                         secretKey.bytes.data());
}

bool signatureVerify(const char* data, size_t size, const LeagueSignature& signature,
                     const LeaguePublicKey& publicKey) {
    if (!signatureLibraryReady()) return false;
    return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(data), size,
                                       publicKey.data()) == 0;
}
