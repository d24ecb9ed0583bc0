// URLs: the grammar's corner cases, the range scanners, percent coding, key-value text, setter
// round trips (removal included), password masking and UNC splitting.
#include "nubase/url.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nubase/string.hpp"
#include "vectors/url.hpp"

namespace {

using nubase::kvmap;
using nubase::range;

TEST(Url, GrammarTable) {
    for (const auto& r : nubase_vectors::k_url_grammar) {
        SCOPED_TRACE(r.url);
        const std::string u = r.url;
        EXPECT_EQ(r.scheme, nubase::url_scheme(u));
        EXPECT_EQ(r.scheme, nubase::uri_scheme(u));
        EXPECT_EQ(r.authority, nubase::url_authority(u, false));
        EXPECT_EQ(r.domain, nubase::url_domain(u, false));
        EXPECT_EQ(r.user, nubase::url_user(u, false));
        EXPECT_EQ(r.password, nubase::url_password(u, false));
        EXPECT_EQ(r.host, nubase::url_host(u));
        EXPECT_EQ(r.service, nubase::url_service(u, false));
        EXPECT_EQ(r.path, nubase::url_path(u, false));
        EXPECT_EQ(r.params, nubase::url_params(u, false));
        EXPECT_EQ(r.query, nubase::url_query(u, false));
        EXPECT_EQ(r.fragment, nubase::url_fragment(u, false));
        // Decoding getters are the raw part through url_decode.
        EXPECT_EQ(nubase::url_decode(r.path), nubase::url_path(u, true));
        EXPECT_EQ(nubase::url_decode(r.user), nubase::url_user(u, true));
        EXPECT_EQ(nubase::url_decode(r.query), nubase::url_query(u, true));
    }
}

TEST(Url, SchemeSpecificPartKeepsTheFragment) {
    EXPECT_EQ("//h/p#f", nubase::uri_scheme_specific("proto://h/p#f"));
    EXPECT_EQ("a/b:c", nubase::uri_scheme_specific("a/b:c"));
    EXPECT_EQ("x", nubase::uri_scheme_specific(":x"));
    EXPECT_EQ("", nubase::uri_scheme_specific("p:"));
}

TEST(Url, DecodingGetters) {
    const std::string u = "http://a%20b:c%3ad@ex.com/%7euser/x%2fy?k=v%26w#t%21";
    EXPECT_EQ("a b", nubase::url_user(u, true));
    EXPECT_EQ("c:d", nubase::url_password(u, true));
    EXPECT_EQ("/~user/x/y", nubase::url_path(u, true));
    EXPECT_EQ("k=v&w", nubase::url_query(u, true));
    EXPECT_EQ("t!", nubase::url_fragment(u, true));
    EXPECT_EQ("a b:c:d@ex.com", nubase::url_authority(u, true));
}

TEST(Url, RangeScanners) {
    const std::string u = "proto://DOM;user:pw@[::1]:8080/p?q#f";
    range r(0, u.size());
    const range a = nubase::parse_authority(r, u);
    EXPECT_EQ("DOM;user:pw@[::1]:8080", u.substr(a.first, a.second - a.first));
    EXPECT_EQ(a.second, r.first);  // the path start
    EXPECT_EQ(u.find('#'), r.second);
    range h = a;
    const range s = nubase::parse_service(h, u);
    EXPECT_EQ("8080", u.substr(s.first, s.second - s.first));
    EXPECT_EQ("[::1]", u.substr(h.first, h.second - h.first));

    // No authority: an empty range at the path start; no service: empty at the host's end.
    const std::string m = "mailto:a@b";
    range rm(0, m.size());
    EXPECT_EQ(range(7, 7), nubase::parse_authority(rm, m));
    EXPECT_EQ(range(7, 10), rm);
    range hm(4, 8);
    EXPECT_EQ(range(8, 8), nubase::parse_service(hm, "p://host/"));
    EXPECT_EQ(range(4, 8), hm);

    // Ranges reaching outside the string are clipped, never read.
    range wild(5, 1000);
    nubase::parse_authority(wild, "ab");
    EXPECT_LE(wild.second, 2u);
    range wild2(7, 99);
    EXPECT_EQ(range(3, 3), nubase::parse_service(wild2, "a:b"));
}

TEST(Url, EncodeKeepsExactlyTheDocumentedSet) {
    const std::string kept =
        "!$&'()+,-./0123456789=ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
    ASSERT_EQ(75u, kept.size());
    static const char k_hex[] = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) {
        const std::string in(1, static_cast<char>(b));
        const bool keep = kept.find(static_cast<char>(b)) != std::string::npos;
        const std::string escaped = {'%', k_hex[b >> 4], k_hex[b & 15]};
        EXPECT_EQ(keep ? in : escaped, nubase::url_encode(in, false)) << b;
        EXPECT_EQ(keep && b != '/' ? in : escaped, nubase::url_encode(in, true)) << b;
    }
    EXPECT_EQ("a%20b/c", nubase::url_encode("a b/c", false));
    EXPECT_EQ("a%20b%2fc", nubase::url_encode("a b/c", true));
    EXPECT_EQ("", nubase::url_encode("", true));
}

TEST(Url, DecodeIsLenient) {
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"%41%4a%00x%", "AJ%00x%"},
        {"", ""},
        {"%", "%"},
        {"%4", "%4"},
        {"a%4", "a%4"},
        {"%4z", "@"},  // the bad digit counts as 0
        {"%zz", "%zz"},
        {"%0g", "%0g"},
        {"%%41",
         "\x04"
         "1"},  // "%4" is read as an escape
        {"a+b", "a+b"},
        {"%e2%82%ac", "\xe2\x82\xac"},
        {"%C3%A9", "\xc3\xa9"},
        {"%2F%2f", "//"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.out, nubase::url_decode(r.in)) << r.in;
    }
    const std::string d = "xx%41yy";
    EXPECT_EQ("A", nubase::url_decode(range(2, 5), d.data()));
    EXPECT_EQ("", nubase::url_decode(range(5, 2), d.data()));

    // Every byte except NUL survives encoding and decoding.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(all, nubase::url_decode(nubase::url_encode(all, true)));
}

TEST(Url, KeyValueText) {
    const struct {
        const char* in;
        bool decode;
        kvmap out;
    } rows[] = {
        {"a=1&&b=2", false, {{"", ""}, {"a", "1"}, {"b", "2"}}},
        {"a=1&", false, {{"a", "1"}}},
        {"&a", false, {{"", ""}, {"a", ""}}},
        {"a=1&a=2", false, {{"a", "2"}}},
        {"k=v=w&x", false, {{"k", "v=w"}, {"x", ""}}},
        {"=v", false, {{"", "v"}}},
        {"a%20b=c%26d", true, {{"a b", "c&d"}}},
        {"a%20b=c%26d", false, {{"a%20b", "c%26d"}}},
    };
    for (const auto& r : rows) {
        kvmap m;
        nubase::url_kvmap_with_kvstr(m, r.in, r.decode, '&', '=');
        EXPECT_EQ(r.out, m) << r.in;
    }
    kvmap kept = {{"old", "1"}};
    nubase::url_kvmap_with_kvstr(kept, "", true, '&', '=');
    EXPECT_EQ(1u, kept.size());

    // Writing: key order of the unencoded keys, bare keys, an empty key's value without '&'.
    std::string out;
    nubase::url_kvstr_with_kvmap(out, {{"", "e"}, {"a b", "1/2"}, {"a!", ""}}, true, '&', '=');
    EXPECT_EQ("=e&a%20b=1%2f2&a!", out);
    out = "x";
    nubase::url_kvstr_with_kvmap(out, {{"k", "v"}}, false, ';', ':');
    EXPECT_EQ("x;k:v", out);

    const std::string u = "p:/x;a=1;b=2?q=%41&r#f1,f2";
    EXPECT_EQ((kvmap{{"a", "1"}, {"b", "2"}}), nubase::url_params_kvmap(u, true, ';', '='));
    EXPECT_EQ((kvmap{{"q", "A"}, {"r", ""}}), nubase::url_query_kvmap(u, true, '&', '='));
    kvmap filled = {{"stale", "x"}};
    EXPECT_EQ((kvmap{{"f1", ""}, {"f2", ""}}),
              nubase::url_fragment_kvmap(filled, u, false, ',', '='));
}

TEST(Url, SchemeSetters) {
    const struct {
        const char* in;
        const char* scheme;
        const char* out;
    } rows[] = {
        {"x", "proto", "proto:x"}, {"//h/p", "proto", "proto://h/p"},
        {"old:x", "new", "new:x"}, {":x", "p", "p:x"},
        {"proto:x", "", "x"},      {"x", "", "x"},
        {"a#b:c", "s", "s:a#b:c"}, {"", "s", "s:"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.out, nubase::uri_new_scheme(r.in, r.scheme)) << r.in;
        std::string u = r.in;
        EXPECT_EQ(r.out, nubase::url_set_scheme(u, r.scheme));
    }
    EXPECT_EQ("workflow:abc", nubase::uri_new_scheme_specific("workflow:old#f", "abc"));
    EXPECT_EQ("abc", nubase::uri_new_scheme_specific(":old", "abc"));
    EXPECT_EQ("abc", nubase::uri_new_scheme_specific("old", "abc"));
}

TEST(Url, PartSetters) {
    const struct {
        const char* in;
        const char* value;
        char part;  // a authority, p path, m params, q query, f fragment
        const char* out;
    } rows[] = {
        {"h:/p?q#f", "", 'q', "h:/p#f"},
        {"h:/p#f", "a", 'q', "h:/p?a#f"},
        {"h:/p?#f", "a", 'q', "h:/p?a#f"},  // the empty query's '?' is not doubled
        {"h:/p?q", "a b", 'q', "h:/p?a%20b"},
        {"h:/p#f", "", 'f', "h:/p"},
        {"h:/p", "x/y", 'f', "h:/p#x%2fy"},
        {"p:/a;b?c", "", 'm', "p:/a?c"},
        {"p:/a?c", "x", 'm', "p:/a;x?c"},
        {"p://h", "x", 'm', "p://h/;x"},     // a ';' here would extend the authority
        {"p://u@h", "x", 'm', "p://u@h;x"},  // here it ends it
        {"port:", "in 1", 'p', "port:in%201"},
        {"proto://h", "x", 'p', "proto://h/x"},
        {"proto://h/a?q", "", 'p', "proto://h?q"},
        {"p://", "x", 'p', "p:///x"},
        {"p://h/a;x", "", 'p', "p://h/;x"},      // "p://h;x" would have the authority "h;x"
        {"p://h/a#f/x", "", 'p', "p://h/#f/x"},  // "p://h#f/x" would have no authority
        {"p://u@h/a;x", "", 'p', "p://u@h;x"},
        {"p://h:/x", "v", 'p', "p://h:/v"},
        {"x", "a/b", 'p', "a/b"},
        {"proto://h/p", "", 'a', "proto:/p"},
        {"p:x", "a", 'a', "p://a/x"},
        {"p:/x", "a", 'a', "p://a/x"},
        {"p:;x", "a", 'a', "p://a/;x"},
        {"file:///x", "h", 'a', "file://h/x"},
        {"x", "h", 'a', "//h/x"},
        {"p://h#f/x", "a", 'a', "p://a/h#f/x"},
        {"p:////x", "", 'a', "p:////x"},  // removing the "//" would make "//x" an authority
        {"p://old?q", "u@n", 'a', "p://u%40n?q"},
        // Where the authority scan runs on into the fragment, an edit may change what it finds;
        // a '/' keeps the authority where it was.
        {"s://D;u@#O;p", "v", 'm', "s:///D;v#O;p"},  // no '@' left: "D;v" would be the authority
        {"s://a@b#x;y", "", 'f', "s:///a@b"},        // the fragment's ';' made the authority empty
        {"s://u@h#x/", "a", 'f', "s:///u@h#a"},  // without the fragment's '/' "u@h" would be one
        {"s://D;u@?q#O;p", "", 'q', "s://D;u@/#O;p"},  // the '?' ended the authority "D;u@"
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.in) + " <- " + r.value + " as " + r.part);
        std::string u = r.in;
        switch (r.part) {
            case 'a':
                EXPECT_EQ(r.out, nubase::url_new_authority(r.in, r.value, true));
                EXPECT_EQ(r.out, nubase::url_set_authority(u, r.value, true));
                break;
            case 'p':
                EXPECT_EQ(r.out, nubase::url_new_path(r.in, r.value, true));
                EXPECT_EQ(r.out, nubase::url_set_path(u, r.value, true));
                break;
            case 'm':
                EXPECT_EQ(r.out, nubase::url_new_params(r.in, r.value, true));
                EXPECT_EQ(r.out, nubase::url_set_params(u, r.value, true));
                break;
            case 'q':
                EXPECT_EQ(r.out, nubase::url_new_query(r.in, r.value, true));
                EXPECT_EQ(r.out, nubase::url_set_query(u, r.value, true));
                break;
            default:
                EXPECT_EQ(r.out, nubase::url_new_fragment(r.in, r.value, true));
                EXPECT_EQ(r.out, nubase::url_set_fragment(u, r.value, true));
                break;
        }
    }
    std::string port = "port:";
    EXPECT_EQ("port:in 1", nubase::url_set_path(port, "in 1", false));
}

TEST(Url, AuthorityPiecesInAnyOrder) {
    // Built up one piece at a time, then taken down again.
    std::string u = "p:/x";
    const struct {
        void (*set)(std::string&);
        const char* out;
    } steps[] = {
        {[](std::string& s) { nubase::url_set_password(s, "pw", true); }, "p://:pw@/x"},
        {[](std::string& s) { nubase::url_set_domain(s, "D", true); }, "p://D;:pw@/x"},
        {[](std::string& s) { nubase::url_set_user(s, "u", true); }, "p://D;u:pw@/x"},
        {[](std::string& s) { nubase::url_set_host(s, "h"); }, "p://D;u:pw@h/x"},
        {[](std::string& s) { nubase::url_set_service(s, "80", true); }, "p://D;u:pw@h:80/x"},
        {[](std::string& s) { nubase::url_set_host(s, "[::1]"); }, "p://D;u:pw@[::1]:80/x"},
        {[](std::string& s) { nubase::url_set_domain(s, "", true); }, "p://u:pw@[::1]:80/x"},
        {[](std::string& s) { nubase::url_set_password(s, "", true); }, "p://u@[::1]:80/x"},
        {[](std::string& s) { nubase::url_set_user(s, "", true); }, "p://[::1]:80/x"},
        {[](std::string& s) { nubase::url_set_service(s, "", true); }, "p://[::1]/x"},
        {[](std::string& s) { nubase::url_set_host(s, ""); }, "p:/x"},
    };
    for (const auto& step : steps) {
        step.set(u);
        EXPECT_EQ(step.out, u);
    }
    EXPECT_EQ("p://a%3bb@h", nubase::url_new_user("p://h", "a;b", true));
    EXPECT_EQ("p://:8/x", nubase::url_new_service("p:x", "8", true));
    // An '@' inside the host keeps the '@' in front of it.
    EXPECT_EQ("p://@b@c/", nubase::url_new_user("p://a@b@c/", "", true));
    // A host set behind an authority cut by the fragment gets a '/' to stand on.
    EXPECT_EQ("p://n/h#f/x", nubase::url_new_host("p://h#f/x", "n"));
    // A ';' in the user keeps an empty domain's ';' in front of it.
    EXPECT_EQ("p://;a;b:p@h", nubase::url_new_domain("p://D;a;b:p@h", "", true));
    // A bracket pairs only before the '#': here the '[' is ordinary and the '/' ends the host.
    EXPECT_EQ("p://u@[x/y#]", nubase::url_new_user("p://[x/y#]", "u", true));
    // Removing the user information must not let a ';' join the authority.
    EXPECT_EQ("p://h/;x", nubase::url_new_user("p://u@h;x", "", true));
}

// Every setter, on every URL of the grammar table, with a value and then with "": the getter
// gives back what was set and the other parts stay as they were wherever the grammar allows.
TEST(Url, SetThenGetRoundTrips) {
    using getter = std::string (*)(const std::string&);
    using setter = std::string (*)(const std::string&, const std::string&);
    const struct {
        const char* name;
        getter get;
        setter set;
    } parts[] = {
        {"query", [](const std::string& u) { return nubase::url_query(u, true); },
         [](const std::string& u, const std::string& v) {
             return nubase::url_new_query(u, v, true);
         }},
        {"fragment", [](const std::string& u) { return nubase::url_fragment(u, true); },
         [](const std::string& u, const std::string& v) {
             return nubase::url_new_fragment(u, v, true);
         }},
        {"params", [](const std::string& u) { return nubase::url_params(u, true); },
         [](const std::string& u, const std::string& v) {
             return nubase::url_new_params(u, v, true);
         }},
        {"authority", [](const std::string& u) { return nubase::url_authority(u, true); },
         [](const std::string& u, const std::string& v) {
             return nubase::url_new_authority(u, v, true);
         }},
        {"domain", [](const std::string& u) { return nubase::url_domain(u, true); },
         [](const std::string& u, const std::string& v) {
             return nubase::url_new_domain(u, v, true);
         }},
        {"user", [](const std::string& u) { return nubase::url_user(u, true); },
         [](const std::string& u, const std::string& v) {
             return nubase::url_new_user(u, v, true);
         }},
        {"password", [](const std::string& u) { return nubase::url_password(u, true); },
         [](const std::string& u, const std::string& v) {
             return nubase::url_new_password(u, v, true);
         }},
        {"service", [](const std::string& u) { return nubase::url_service(u, true); },
         [](const std::string& u, const std::string& v) {
             return nubase::url_new_service(u, v, true);
         }},
        {"host", [](const std::string& u) { return nubase::url_host(u); },
         [](const std::string& u, const std::string& v) { return nubase::url_new_host(u, v); }},
        {"path", [](const std::string& u) { return nubase::url_path(u, true); },
         [](const std::string& u, const std::string& v) {
             return nubase::url_new_path(u, v, true);
         }},
    };
    const char* const values[] = {"v", "a b;c?d#e@f:g/h", "/abs", "%41", ""};
    for (const auto& row : nubase_vectors::k_url_grammar) {
        for (const auto& p : parts) {
            for (const char* value : values) {
                const std::string name = p.name;
                std::string expected = value;
                if (name == "host" &&
                    std::string(value).find_first_of(":;@/?#[]") != std::string::npos)
                    continue;  // the host is never encoded
                if (name == "path" && !expected.empty() && expected[0] != '/') {
                    // A relative path behind "//" becomes absolute.
                    if (nubase::starts_with("//", nubase::uri_scheme_specific(row.url)))
                        expected = "/" + expected;
                }
                SCOPED_TRACE(std::string(row.url) + " <- " + p.name + " \"" + value + "\"");
                const std::string u = p.set(row.url, value);
                EXPECT_EQ(expected, p.get(u)) << u;
                if (name != "authority" && name != "host" && name != "path" && name != "domain" &&
                    name != "user" && name != "password" && name != "service") {
                    EXPECT_EQ(row.scheme, nubase::url_scheme(u)) << u;
                }
            }
        }
    }
}

TEST(Url, ProtectedOutputMasksThePassword) {
    EXPECT_EQ("ftp://u:%2a%2a%2a%2a%2a%2a%2a%2a@h/", nubase::url_protected_output("ftp://u:pw@h/"));
    EXPECT_EQ("ftp://u@h/", nubase::url_protected_output("ftp://u@h/"));
    EXPECT_EQ("ftp://u:@h/", nubase::url_protected_output("ftp://u:@h/"));
    EXPECT_EQ("smb://D;u:%2a%2a%2a%2a%2a%2a%2a%2a@h:1/s?q",
              nubase::url_protected_output("smb://D;u:p%40ss@h:1/s?q"));
}

TEST(Url, UncSplitting) {
    const struct {
        const char* p;
        const char* host;
        const char* share;
        const char* object;
    } rows[] = {
        {"\\\\h\\s\\d\\f", "h", "s", "\\d\\f"},
        {"\\\\srv", "srv", "", ""},
        {"\\\\srv\\", "srv", "", "\\"},
        {"\\\\srv\\share", "srv", "share", ""},
        {"\\\\", "", "", "\\"},
        {"\\a\\b", "", "a", "\\b"},
        {"x\\y", "", "", "x\\y"},
        {"", "", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.p);
        EXPECT_EQ(r.host, nubase::unc_host(r.p));
        EXPECT_EQ(r.share, nubase::unc_share(r.p));
        EXPECT_EQ(r.object, nubase::unc_object(r.p));
    }
    unsigned long pos = 0;
    EXPECT_EQ(range(6, 11), nubase::parse_unc_share(pos, "\\\\srv\\share\\x"));
    EXPECT_EQ(11u, pos);
    pos = 99;
    EXPECT_EQ(range(1, 1), nubase::parse_unc_share(pos, "a"));
}

}  // namespace
