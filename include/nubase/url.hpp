// nubase/url.hpp - URL and URI parts read and replaced in place, percent coding, key-value
// parameters, password masking and UNC path splitting.
//
// There is no URL object. Every function scans the `std::string` it is given anew, finds the
// character range of the part it needs and copies it (getters) or edits it in place (setters).
// Nothing is validated: any string, the empty one included, has a defined result, no function
// raises an `es` exception, and no function reads outside its string. Only the standard
// containers' own allocation failures pass through.
//
//   std::string u = "proto://user:pw@host:8080/p/a;x=1?q=2#frag";
//   nubase::url_host(u);                    // "host"
//   nubase::url_service(u, true);           // "8080"
//   nubase::url_set_query(u, "a b", true);  // "proto://user:pw@host:8080/p/a;x=1?a%20b#frag"
//   nubase::url_protected_output(u);        // "proto://user:%2a%2a%2a%2a%2a%2a%2a%2a@host:..."
//
// The grammar, left to right, on a string `u` of length `len`:
//
//  - Fragment: everything behind the first '#'. The "working end" is that '#' (or `len`); the
//    parts below end there at the latest.
//  - Scheme: when the first ':' or '/' of `u` is a ':' before the working end, the scheme is the
//    text before it (not checked: "C:\x" has the scheme "C", ":x" an empty one) and the
//    scheme-specific part starts behind it; otherwise there is no scheme and it starts at 0.
//  - Authority: present only when the scheme-specific part begins with "//". Its end is found
//    by a scan that starts behind the "//":
//      before an '@': the first '/' or '?' ends it; a ';' does not (it separates the domain
//      inside the user information); an '@' switches to the rule below;
//      behind the '@': the first '/', ';' or '?' ends it;
//      a '[' jumps to the next ']' (an IPv6 literal); behind that ']' the first '/', ';' or '?'
//      ends it. A '[' with no ']' behind it before the working end is an ordinary character.
//    When the scan finds no end, the authority runs to the working end. When the end it finds
//    lies behind the '#' (the scan goes on into the fragment), the authority is empty and the
//    path starts right behind the "//": "p://h#x/y" has the authority "" and the path "h",
//    while "p://h#x" has the authority "h". Deliberate, kept.
//  - Inside the authority: the user information is the text before the first '@' (when one lies
//    inside); in it, the domain is the text before the first ';' (empty without one), the user
//    the text behind that ';' up to the first ':', the password the rest behind that ':'. The
//    host starts behind the '@' (or at the start) and ends at the first ':', which starts the
//    service (port or service name, not checked); a '[' in the host runs to its ']' first, so
//    "[fe80::1]:80" has the host "[fe80::1]" and the service "80".
//  - Path: from the path start (the authority's end, or the scheme-specific part's start) to
//    the first '?', ';' or the working end. Parameters: behind a ';' that comes before any '?'
//    up to the '?' or the working end. Query: behind the first '?' up to the working end.
//
// Setters: `url_set_X(u, value, ...)` edits `u` and returns it; `url_new_X(u, value, ...)`
// returns an edited copy (it is the setter applied to a copy). A non-empty value replaces the
// part (after percent-encoding it, when asked) and inserts the delimiter the part needs when it
// was absent; an empty value removes the part with its delimiter. Each setter is built so that
// its getter then returns the value just set, provided the value holds none of its part's
// delimiters (or is encoded); the exceptions are documented at the setter. One holds for all:
// in a string without a scheme, an edit that removes the '/' standing before a ':' (or puts a
// relative path there) lets that ':' end a scheme, as the grammar reads it.
#ifndef NUBASE_URL_HPP
#define NUBASE_URL_HPP

#include <string>

#include "nubase/config.hpp"
#include "nubase/strutil.hpp"  // kvmap, range

namespace nubase {

// ---------------------------------------------------------------------------------------------
// Range scanners. Both work on positions into `u`; ranges are half-open [first, second). An `r`
// that reaches outside `u` is first clipped to it.

// `r` comes in as [0, len). Cuts `r.second` to the first '#', skips the scheme and returns the
// authority's range; `r.first` is left at the path start. Without an authority, or with one cut
// by the '#' rule, the returned range is empty at the path start. Never throws.
NUBASE_API range parse_authority(range& a_r, const std::string& a_u) noexcept;

// `r` comes in as the authority's range. Moves `r.first` behind the first '@' inside it, cuts
// `r.second` to the service's ':' and returns the service's range (empty at `r.second` when
// there is none). `r` is then the host's range, brackets included. Never throws.
NUBASE_API range parse_service(range& a_r, const std::string& a_u) noexcept;

// ---------------------------------------------------------------------------------------------
// Getters. Each returns a new string, "" for an absent part. With `decode` true the part passes
// through `url_decode`; with false it is copied raw.

// The scheme, "" when there is none. The two names are the same function.
[[nodiscard]] NUBASE_API std::string uri_scheme(const std::string& a_u);
[[nodiscard]] NUBASE_API std::string url_scheme(const std::string& a_u);
// Everything behind the scheme's ':' to the end, the fragment included; all of `u` when there
// is no scheme.
[[nodiscard]] NUBASE_API std::string uri_scheme_specific(const std::string& a_u);

[[nodiscard]] NUBASE_API std::string url_authority(const std::string& a_u, bool a_decode = true);
[[nodiscard]] NUBASE_API std::string url_path(const std::string& a_u, bool a_decode = true);
[[nodiscard]] NUBASE_API std::string url_params(const std::string& a_u, bool a_decode = true);
[[nodiscard]] NUBASE_API std::string url_query(const std::string& a_u, bool a_decode = true);
[[nodiscard]] NUBASE_API std::string url_fragment(const std::string& a_u, bool a_decode = true);
[[nodiscard]] NUBASE_API std::string url_domain(const std::string& a_u, bool a_decode = true);
[[nodiscard]] NUBASE_API std::string url_user(const std::string& a_u, bool a_decode = true);
[[nodiscard]] NUBASE_API std::string url_password(const std::string& a_u, bool a_decode = true);
// The host with every '[' and ']' trimmed from both ends (an IPv6 literal comes back bare; a
// host made only of brackets comes back whole, as `trimmed` does). Never decoded.
[[nodiscard]] NUBASE_API std::string url_host(const std::string& a_u);
// The service (port) text behind the host's ':'.
[[nodiscard]] NUBASE_API std::string url_service(const std::string& a_u, bool a_decode = true);

// The raw parameters, query or fragment turned into a map by `url_kvmap_with_kvstr`. The
// returning forms start from an empty map; the filling forms clear `out` first.
[[nodiscard]] NUBASE_API kvmap url_params_kvmap(const std::string& a_u, bool a_decode = true,
                                                char a_pair_sep = '&', char a_kv_sep = '=');
[[nodiscard]] NUBASE_API kvmap url_query_kvmap(const std::string& a_u, bool a_decode = true,
                                               char a_pair_sep = '&', char a_kv_sep = '=');
[[nodiscard]] NUBASE_API kvmap url_fragment_kvmap(const std::string& a_u, bool a_decode = true,
                                                  char a_pair_sep = '&', char a_kv_sep = '=');
NUBASE_API kvmap& url_params_kvmap(kvmap& a_out, const std::string& a_u, bool a_decode = true,
                                   char a_pair_sep = '&', char a_kv_sep = '=');
NUBASE_API kvmap& url_query_kvmap(kvmap& a_out, const std::string& a_u, bool a_decode = true,
                                  char a_pair_sep = '&', char a_kv_sep = '=');
NUBASE_API kvmap& url_fragment_kvmap(kvmap& a_out, const std::string& a_u, bool a_decode = true,
                                     char a_pair_sep = '&', char a_kv_sep = '=');

// ---------------------------------------------------------------------------------------------
// Setters. Where a setter has `encode`, true passes a non-empty value through `url_encode` with
// `encode_slash` true (the path alone keeps its '/').

// A non-empty scheme replaces the old one, or is put in front with a ':' ("x" becomes
// "proto:x", "//h/p" becomes "proto://h/p"; a string that begins with ':' gets the scheme in
// front of that ':'). An empty scheme removes "scheme:". `url_set_scheme` is the same function.
NUBASE_API std::string& uri_set_scheme(std::string& a_u, const std::string& a_scheme);
[[nodiscard]] NUBASE_API std::string uri_new_scheme(const std::string& a_u,
                                                    const std::string& a_scheme);
NUBASE_API std::string& url_set_scheme(std::string& a_u, const std::string& a_scheme);
[[nodiscard]] NUBASE_API std::string url_new_scheme(const std::string& a_u,
                                                    const std::string& a_scheme);
// Keeps the scheme and its ':' (none when the scheme is empty) and puts `text` behind it.
NUBASE_API std::string& uri_set_scheme_specific(std::string& a_u, const std::string& a_text);
[[nodiscard]] NUBASE_API std::string uri_new_scheme_specific(const std::string& a_u,
                                                             const std::string& a_text);

// A non-empty authority replaces the old one; a new one gets "//" in front (not when a '/'
// already precedes its place) and a '/' behind when the text behind would otherwise read as
// part of it ("p:x" becomes "p://a/x", "p:;x" becomes "p://a/;x"). An empty authority is
// removed with its "//": "proto://h/p" becomes "proto:/p"; the "//" stays only when the path
// behind it begins with "//" and would otherwise become the authority.
NUBASE_API std::string& url_set_authority(std::string& a_u, const std::string& a_authority,
                                          bool a_encode = true);
[[nodiscard]] NUBASE_API std::string url_new_authority(const std::string& a_u,
                                                       const std::string& a_authority,
                                                       bool a_encode = true);

// Replaces the path (encoded without touching '/'). A non-empty path that does not begin with
// '/' gets one in front when the scheme-specific part begins with "//" (there is an authority,
// possibly empty): "proto://h" with "x" gives "proto://h/x" and the getter then returns "/x",
// while "port:" with "in 1" gives "port:in 1" and "x" with "a" gives "a". An empty path removes
// the old one, except that a "/" stays where what follows would otherwise be read into the
// authority ("p://h/a;x" gives "p://h/;x", since "p://h;x" has the authority "h;x"). A path that
// begins with "//" where there is no "//" reads back as an authority; encode or avoid such a path.
NUBASE_API std::string& url_set_path(std::string& a_u, const std::string& a_path,
                                     bool a_encode = true);
[[nodiscard]] NUBASE_API std::string url_new_path(const std::string& a_u, const std::string& a_path,
                                                  bool a_encode = true);

// Parameters, query and fragment, with their delimiters ';', '?' and '#'. A delimiter is not
// doubled when the empty part already has it ("h:/p?#f" with "a" gives "h:/p?a#f"). New
// parameters right behind an authority that would swallow the ';' (one with neither '@' nor a
// bracketed host) get a '/' path in front: "p://h" with "x" gives "p://h/;x". The same '/' keeps
// the authority in place where an edit of the path, parameters, query or fragment would change
// how far the authority scan reads: "s://D;u@#O;p" (authority "", path "D", parameters "u@")
// with the parameters "v" gives "s:///D;v#O;p", not "s://D;v#O;p" with the authority "D;v".
// This '/' goes beyond plain range replacement on purpose, so that the result reads back the same.
NUBASE_API std::string& url_set_params(std::string& a_u, const std::string& a_params,
                                       bool a_encode = true);
[[nodiscard]] NUBASE_API std::string url_new_params(const std::string& a_u,
                                                    const std::string& a_params,
                                                    bool a_encode = true);
NUBASE_API std::string& url_set_query(std::string& a_u, const std::string& a_query,
                                      bool a_encode = true);
[[nodiscard]] NUBASE_API std::string url_new_query(const std::string& a_u,
                                                   const std::string& a_query,
                                                   bool a_encode = true);
NUBASE_API std::string& url_set_fragment(std::string& a_u, const std::string& a_fragment,
                                         bool a_encode = true);
[[nodiscard]] NUBASE_API std::string url_new_fragment(const std::string& a_u,
                                                      const std::string& a_fragment,
                                                      bool a_encode = true);

// The map-valued forms write the map with `url_kvstr_with_kvmap(text, m, encode, pair_sep,
// kv_sep)` and set that text with `encode` false. An empty map removes the part.
NUBASE_API std::string& url_set_params(std::string& a_u, const kvmap& a_params, bool a_encode,
                                       char a_pair_sep, char a_kv_sep);
[[nodiscard]] NUBASE_API std::string url_new_params(const std::string& a_u, const kvmap& a_params,
                                                    bool a_encode, char a_pair_sep, char a_kv_sep);
NUBASE_API std::string& url_set_query(std::string& a_u, const kvmap& a_query, bool a_encode,
                                      char a_pair_sep, char a_kv_sep);
[[nodiscard]] NUBASE_API std::string url_new_query(const std::string& a_u, const kvmap& a_query,
                                                   bool a_encode, char a_pair_sep, char a_kv_sep);
NUBASE_API std::string& url_set_fragment(std::string& a_u, const kvmap& a_fragment, bool a_encode,
                                         char a_pair_sep, char a_kv_sep);
[[nodiscard]] NUBASE_API std::string url_new_fragment(const std::string& a_u,
                                                      const kvmap& a_fragment, bool a_encode,
                                                      char a_pair_sep, char a_kv_sep);

// The parts of the authority: domain, user, password, host and service, laid out as
//
//     [domain ';'] [user] [':' password] '@' host [':' service]
//
// Each setter replaces its own piece's range and keeps every other character of the authority,
// empty markers included: "ftp://anonymous:@ftp.example.com/pub" with the host
// "mirror.example.com" keeps its "anonymous:@", with the service "21" it gives
// "ftp://anonymous:@ftp.example.com:21/pub"; "proto://@h/p" keeps its '@' when the host is set.
// A piece that was absent comes with the marker it needs: ';' behind a domain, ':' in front of a
// password or service, '@' behind a new user information, and "//" with a new authority (which
// is placed as by `url_set_authority`, with a '/' behind it where the text behind would read as
// part of it: "p:/x" with the password "pw" gives "p://:pw@/x", then the domain "D" gives
// "p://D;:pw@/x"). A user or password that holds a ';' gets a ';' in front of the user
// information, and a host or service that holds an '@' an '@' in front of the host, so that they
// read back.
//
// A piece set to "" goes with its own marker: the domain with its ';' (which stays while the
// user information behind it holds another ';'), the password and the service with their ':'.
// A user information left empty loses its '@' too, unless the host or service holds an '@' or
// the authority would then reach further ("p://u@h;x" without its user is "p://@h;x": without
// the '@' the ';' would no longer end the authority). An authority left empty is removed with
// its "//". Otherwise these setters never insert a '/' behind an existing authority; where a
// replaced bracketed host ended the authority at a ';', an empty user information ('@') in front
// of the new host keeps it ending there ("p://[::1];x" with the host "v" gives "p://@v;x").
//
// Brackets are added to nothing: the host is never encoded, so give an IPv6 literal with its
// brackets. A bracket that stands outside a bracketed host is kept as it is, and may pair up
// with a later one once a piece is replaced: "p://[::1]:8[x/a;b]c" with the host "h" gives
// "p://h:8[x/a;b]c", whose authority now runs to the end.
NUBASE_API std::string& url_set_domain(std::string& a_u, const std::string& a_domain,
                                       bool a_encode = true);
[[nodiscard]] NUBASE_API std::string url_new_domain(const std::string& a_u,
                                                    const std::string& a_domain,
                                                    bool a_encode = true);
NUBASE_API std::string& url_set_user(std::string& a_u, const std::string& a_user,
                                     bool a_encode = true);
[[nodiscard]] NUBASE_API std::string url_new_user(const std::string& a_u, const std::string& a_user,
                                                  bool a_encode = true);
NUBASE_API std::string& url_set_password(std::string& a_u, const std::string& a_password,
                                         bool a_encode = true);
[[nodiscard]] NUBASE_API std::string url_new_password(const std::string& a_u,
                                                      const std::string& a_password,
                                                      bool a_encode = true);
NUBASE_API std::string& url_set_host(std::string& a_u, const std::string& a_host);
[[nodiscard]] NUBASE_API std::string url_new_host(const std::string& a_u,
                                                  const std::string& a_host);
NUBASE_API std::string& url_set_service(std::string& a_u, const std::string& a_service,
                                        bool a_encode = true);
[[nodiscard]] NUBASE_API std::string url_new_service(const std::string& a_u,
                                                     const std::string& a_service,
                                                     bool a_encode = true);

// ---------------------------------------------------------------------------------------------
// Percent coding and key-value text.

// Keeps the 75 bytes "!$&'()+,-./0123456789=ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz"
// (without '/' when `encode_slash` is true) and writes every other byte as '%' and two
// lower-case hex digits: "a b/c" gives "a%20b/c", or "a%20b%2fc" with `encode_slash`; '*'
// gives "%2a". A NUL byte gives "%00", which `url_decode` leaves as it is.
[[nodiscard]] NUBASE_API std::string url_encode(const std::string& a_s, bool a_encode_slash);

// Decodes leniently: at a '%' with at least two characters behind it, the two are read as hex
// digits (upper or lower case; any other byte counts as 0) and the byte they give is written,
// unless it is 0: then the '%' is copied as it is and the scan goes on behind it. So "%4z"
// gives "@", while "%00", "%zz" and a '%' among the last two characters stay. '+' stays '+'.
// "%41%4a%00x%" gives "AJ%00x%".
[[nodiscard]] NUBASE_API std::string url_decode(const std::string& a_s);
// The same on data[r.first, r.second); `data` must hold at least `r.second` bytes.
[[nodiscard]] NUBASE_API std::string url_decode(const range& a_r, const char* a_data);

// Adds the pairs of `s` to `out` (which is not cleared). A pair ends at `pair_sep`, its key at
// the pair's first `kv_sep` (later ones stay in the value); a pair without `kv_sep` has the
// value "". Keys and values are decoded when `decode` is true. The last occurrence of a key
// wins, an empty key is kept like any other ("a=1&&b=2" holds "" -> ""), and a trailing
// `pair_sep` adds nothing. An empty `s` adds nothing.
NUBASE_API void url_kvmap_with_kvstr(kvmap& a_out, const std::string& a_s, bool a_decode,
                                     char a_pair_sep, char a_kv_sep);

// Appends the entries of `m` to `out` in key order: a non-empty key (after a `pair_sep` when
// `out` is not empty), then `kv_sep` and the value when the value is non-empty; keys and values
// are encoded (with `encode_slash`) when `encode` is true. A key with an empty value gives the
// bare key; an empty key with a value gives `kv_sep` and the value with no `pair_sep` in front.
NUBASE_API void url_kvstr_with_kvmap(std::string& a_out, const kvmap& a_m, bool a_encode,
                                     char a_pair_sep, char a_kv_sep);

// `u` for logging: when it has a non-empty (decoded) password, a copy whose password is set,
// encoded, to "********", so that it shows as "%2a%2a%2a%2a%2a%2a%2a%2a":
// "ftp://u:pw@h/" gives "ftp://u:%2a%2a%2a%2a%2a%2a%2a%2a@h/". Otherwise `u` unchanged.
[[nodiscard]] NUBASE_API std::string url_protected_output(const std::string& a_u);

// ---------------------------------------------------------------------------------------------
// UNC paths ("\\host\share\object", with backslashes).

// The host: when `p` begins with two backslashes and is longer than two characters, the text
// from position 2 to the next backslash (or the end); otherwise "".
[[nodiscard]] NUBASE_API std::string unc_host(const std::string& a_p);
// `pos` comes in as 0 (a larger value is a start position; it is clipped to `p`). For a UNC
// path it moves to the end of the host. Then, when p[pos] is a backslash that is not the last
// character, the share runs from pos + 1 to the next backslash (or the end): `pos` moves to its
// end and its range is returned. Otherwise the empty range [pos, pos) is returned. A path that
// begins with a single backslash is split from 0 the same way ("\a\b" has the share "a").
NUBASE_API range parse_unc_share(unsigned long& a_pos, const std::string& a_p) noexcept;
// The share's text.
[[nodiscard]] NUBASE_API std::string unc_share(const std::string& a_p);
// The rest behind the share, its leading backslash kept: "\\h\s\d\f" gives "\d\f".
[[nodiscard]] NUBASE_API std::string unc_object(const std::string& a_p);

}  // namespace nubase

#endif  // NUBASE_URL_HPP
