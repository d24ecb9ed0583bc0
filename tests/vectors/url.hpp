// Known answers for the URL grammar, worked by hand from the rules in nubase/url.hpp (each row
// gives the raw, undecoded parts), and the deterministic corpus of varied URLs of the benchmark.
#ifndef NUBASE_TESTS_VECTORS_URL_HPP
#define NUBASE_TESTS_VECTORS_URL_HPP

#include <cstdint>
#include <string>
#include <vector>

namespace nubase_vectors {

struct url_parts {
    const char* url;
    const char* scheme;
    const char* authority;
    const char* domain;
    const char* user;
    const char* password;
    const char* host;  // brackets trimmed
    const char* service;
    const char* path;
    const char* params;
    const char* query;
    const char* fragment;
};

// clang-format off
constexpr url_parts k_url_grammar[] = {
    // url                                               scheme   authority             domain user    pw     host       service path      params  query  fragment
    {"proto://user:pw@host:8080/p/a;x=1?q=2#frag",       "proto", "user:pw@host:8080",  "",   "user", "pw",  "host",    "8080", "/p/a",   "x=1",  "q=2", "frag"},
    {"file:///tmp/x",                                    "file",  "",                   "",   "",     "",    "",        "",     "/tmp/x", "",     "",    ""},
    {"mailto:a@b",                                       "mailto","",                   "",   "",     "",    "",        "",     "a@b",    "",     "",    ""},
    // ';' before any '@' stays in the authority; behind an '@' or a bracketed host it ends it.
    {"p://h;x/y",                                        "p",     "h;x",                "",   "",     "",    "h;x",     "",     "/y",     "",     "",    ""},
    {"p://u@h;x/y",                                      "p",     "u@h",                "",   "u",    "",    "h",       "",     "",       "x/y",  "",    ""},
    {"p://[::1];x",                                      "p",     "[::1]",              "",   "",     "",    "::1",     "",     "",       "x",    "",    ""},
    {"p://D;u:p:q@h",                                    "p",     "D;u:p:q@h",          "D",  "u",    "p:q", "h",       "",     "",       "",     "",    ""},
    {"p://a@b@c/",                                       "p",     "a@b@c",              "",   "a",    "",    "b@c",     "",     "/",      "",     "",    ""},
    {"p://u@[::1]:8/x",                                  "p",     "u@[::1]:8",          "",   "u",    "",    "::1",     "8",    "/x",     "",     "",    ""},
    // An authority whose end is found only inside the fragment is empty.
    {"p://h#x/y",                                        "p",     "",                   "",   "",     "",    "",        "",     "h",      "",     "",    "x/y"},
    {"p://h#x",                                          "p",     "h",                  "",   "",     "",    "h",       "",     "",       "",     "",    "x"},
    {"p://h?q#f/x",                                      "p",     "h",                  "",   "",     "",    "h",       "",     "",       "",     "q",   "f/x"},
    {"p://[a#b]/x",                                      "p",     "",                   "",   "",     "",    "",        "",     "[a",     "",     "",    "b]/x"},
    // Unchecked schemes, missing and empty parts.
    {"C:\\x",                                            "C",     "",                   "",   "",     "",    "",        "",     "\\x",    "",     "",    ""},
    {":x",                                               "",      "",                   "",   "",     "",    "",        "",     "x",      "",     "",    ""},
    {"",                                                 "",      "",                   "",   "",     "",    "",        "",     "",       "",     "",    ""},
    {"a/b:c",                                            "",      "",                   "",   "",     "",    "",        "",     "a/b:c",  "",     "",    ""},
    {"a#b:c",                                            "",      "",                   "",   "",     "",    "",        "",     "a",      "",     "",    "b:c"},
    {"p:?q;r",                                           "p",     "",                   "",   "",     "",    "",        "",     "",       "",     "q;r", ""},
    {"p:/a;b;c?d?e",                                     "p",     "",                   "",   "",     "",    "",        "",     "/a",     "b;c",  "d?e", ""},
    {"//h/p",                                            "",      "h",                  "",   "",     "",    "h",       "",     "/p",     "",     "",    ""},
    {"p://",                                             "p",     "",                   "",   "",     "",    "",        "",     "",       "",     "",    ""},
    {"p://h:",                                           "p",     "h:",                 "",   "",     "",    "h",       "",     "",       "",     "",    ""},
    {"p://[x/y",                                         "p",     "[x",                 "",   "",     "",    "x",       "",     "/y",     "",     "",    ""},
    {"p://[]/",                                          "p",     "[]",                 "",   "",     "",    "[]",      "",     "/",      "",     "",    ""},
    {"http://a%20b:c%3ad@ex.com/%7euser/x%2fy?k=v%26w#t", "http", "a%20b:c%3ad@ex.com", "",   "a%20b","c%3ad","ex.com", "",     "/%7euser/x%2fy", "", "k=v%26w", "t"},
};
// clang-format on

// About 10,000 varied URLs built from a fixed pseudo-random sequence: schemes, user
// information with and without domain and password, host names, IPv4 and IPv6 literals, ports,
// paths with percent escapes, parameters, queries and fragments, each present or not.
inline std::vector<std::string> url_corpus(std::size_t a_count = 10000) {
    static const char* const k_schemes[] = {"http", "https", "ftp", "smb", "file", "rtsp", "ws"};
    static const char* const k_hosts[] = {"example.com",      "media.example.org", "10.0.0.1",
                                          "[fe80::1]",        "[2001:db8::7334]",  "localhost",
                                          "cdn-3.video.test", "192.168.100.200"};
    static const char* const k_segments[] = {"video", "a%20b", "clip_01.mov", "%7Euser",
                                             "2024",  "x-y",   "index.html",  "caf%C3%A9"};
    static const char* const k_keys[] = {"id", "t", "lang", "q", "start", "sig"};
    std::vector<std::string> l_out;
    l_out.reserve(a_count);
    std::uint32_t l_x = 0x9E3779B9u;
    auto l_next = [&l_x](std::uint32_t a_n) {
        l_x ^= l_x << 13;
        l_x ^= l_x >> 17;
        l_x ^= l_x << 5;
        return l_x % a_n;
    };
    for (std::size_t l_i = 0; l_i < a_count; ++l_i) {
        std::string l_u = std::string(k_schemes[l_next(7)]) + "://";
        const std::uint32_t l_user = l_next(5);
        if (l_user == 0) l_u += "user" + std::to_string(l_next(100)) + '@';
        if (l_user == 1) l_u += "bob:s%40cret@";
        if (l_user == 2) l_u += "DOM;alice:pw@";
        l_u += k_hosts[l_next(8)];
        if (l_next(3) == 0) l_u += ':' + std::to_string(1 + l_next(65535));
        const std::uint32_t l_depth = l_next(5);
        for (std::uint32_t l_d = 0; l_d < l_depth; ++l_d)
            l_u += '/' + std::string(k_segments[l_next(8)]);
        if (l_depth == 0) l_u += '/';
        if (l_next(6) == 0) l_u += ";type=a";
        const std::uint32_t l_pairs = l_next(4);
        for (std::uint32_t l_p = 0; l_p < l_pairs; ++l_p) {
            l_u += (l_p == 0 ? '?' : '&') + std::string(k_keys[l_next(6)]) + '=';
            l_u += std::to_string(l_next(100000));
        }
        if (l_next(4) == 0) l_u += "#t=" + std::to_string(l_next(600));
        l_out.push_back(std::move(l_u));
    }
    return l_out;
}

}  // namespace nubase_vectors

#endif  // NUBASE_TESTS_VECTORS_URL_HPP
