#pragma once
// A certificate authority made for one test run and server certificates of every kind the
// client must refuse or accept, written as PEM files into a folder:
//   ca.pem                          the authority the client is told to trust
//   good.pem / good.key             from the authority, for 127.0.0.1, valid now
//   expired.pem / expired.key       from the authority, for 127.0.0.1, ended yesterday
//   otherhost.pem / otherhost.key   from the authority, for other.example only
//   selfsigned.pem / selfsigned.key signed by itself, for 127.0.0.1
#include <string>

class TestCertificates {
  public:
    // False when any file could not be made.
    static bool write(const std::string& folder);
};
