/*
 * Computes MD5 digests with GLib, piece by piece through the class or in one call for a string.
 */
#include "services/MD5.h"

#include <glib.h>

MD5::MD5() : _checksum(g_checksum_new(G_CHECKSUM_MD5)) {}

MD5::~MD5() { g_checksum_free(_checksum); }

void MD5::update(const void* bytes, size_t length) {
    g_checksum_update(_checksum, static_cast<const guchar*>(bytes), static_cast<gssize>(length));
}

void MD5::finish(uint8_t digest[16]) {
    // GLib takes the buffer's size here and writes back the digest's length.
    gsize length = 16;
    g_checksum_get_digest(_checksum, digest, &length);
    // Reading the digest closes the checksum; without the reset it would take no more bytes.
    g_checksum_reset(_checksum);
}

std::string md5(const std::string& text) {
    gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(text.data()), text.size());
    std::string digest = hex;
    g_free(hex);
    return digest;
}
