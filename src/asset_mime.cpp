/*
 * Picks the content type of a file from its bytes and its path. asset_content_type walks
 * SIGNATURES from the top and takes the type of the first predicate that accepts the bytes; when
 * none does, or the path ends in ".svg", content_type_for_suffix compares the text after the last
 * dot with SUFFIXES and ends at FALLBACK. Some predicates accept the same bytes, so the order of
 * the rows is part of the result. Nothing here keeps state between calls, and the types returned
 * are views of string literals.
 */
#include "asset_mime.hpp"

#include <array>
#include <cstdint>

namespace mw {
namespace {

using Bytes = std::string_view;

// Reads a byte as unsigned: where char is signed, 0xB0 would come out negative and the range test
// in is_mpeg would fail. The index is not checked, so callers test the size first.
constexpr std::uint8_t at(Bytes b, std::size_t i) { return static_cast<std::uint8_t>(b[i]); }

// True when `b` holds `sig` at `offset`.
constexpr bool has(Bytes b, std::size_t offset, Bytes sig) {
    // The size test comes first because substr throws when the offset lies past the end; input too
    // short for a signature simply does not match.
    return b.size() >= offset + sig.size() && b.substr(offset, sig.size()) == sig;
}

using namespace std::string_view_literals;

// --- Machine formats.
bool is_wasm(Bytes b) { return has(b, 0, "\0asm"sv); }
bool is_exe(Bytes b) { return has(b, 0, "MZ"sv); }
// The literal is split because a hex escape takes in all hex digits that follow, and the "E" would
// become part of it. is_xz splits before its "7" for the same reason.
bool is_elf(Bytes b) { return has(b, 0, "\x7f" "ELF"sv); }
bool is_class(Bytes b) { return has(b, 0, "\xCA\xFE\xBA\xBE"sv); }
bool is_macho(Bytes b) {
    return has(b, 0, "\xFE\xED\xFA\xCE"sv) || has(b, 0, "\xFE\xED\xFA\xCF"sv) || has(b, 0, "\xCE\xFA\xED\xFE"sv) ||
           has(b, 0, "\xCF\xFA\xED\xFE"sv);
}
bool is_dex(Bytes b) { return has(b, 0, "dex\n"sv) && b.size() > 36; }
bool is_der(Bytes b) { return has(b, 0, "\x30\x82"sv) && b.size() > 4; }
bool is_crx(Bytes b) { return has(b, 0, "Cr24"sv); }
// --- E-books.
bool is_epub(Bytes b) { return has(b, 0, "PK\x03\x04"sv) && has(b, 30, "mimetypeapplication/epub+zip"sv); }
bool is_mobi(Bytes b) { return has(b, 60, "BOOKMOBI"sv); }
// --- Images.
bool is_jpeg(Bytes b) { return has(b, 0, "\xFF\xD8\xFF"sv); }
bool is_png(Bytes b) { return has(b, 0, "\x89PNG\r\n\x1a\n"sv); }
bool is_gif(Bytes b) { return has(b, 0, "GIF87a"sv) || has(b, 0, "GIF89a"sv); }
bool is_webp(Bytes b) { return has(b, 0, "RIFF"sv) && has(b, 8, "WEBP"sv); }
// The sv suffix keeps the NUL inside each literal; a view made from a plain char pointer would end
// there. The two forms are the little-endian ("II") and big-endian ("MM") byte orders.
bool is_tiff(Bytes b) { return has(b, 0, "II*\0"sv) || has(b, 0, "MM\0*"sv); }
bool is_bmp(Bytes b) { return has(b, 0, "BM"sv) && b.size() >= 14; }
bool is_psd(Bytes b) { return has(b, 0, "8BPS"sv); }
bool is_ico(Bytes b) { return has(b, 0, "\0\0\x01\0"sv); }
bool is_avif(Bytes b) { return has(b, 4, "ftypavif"sv) || has(b, 4, "ftypavis"sv); }
bool is_heif(Bytes b) { return has(b, 4, "ftypheic"sv) || has(b, 4, "ftypheix"sv) || has(b, 4, "ftypmif1"sv); }
bool is_jxl(Bytes b) { return has(b, 0, "\xFF\x0A"sv) || has(b, 0, "\0\0\0\x0CJXL \r\n\x87\n"sv); }
// --- Video.
bool is_mp4(Bytes b) {
    // The first four bytes hold the box size, which varies, so the match starts at offset 4. The
    // brand at offset 8 then separates MP4 from relatives such as "qt  " in is_mov.
    return has(b, 4, "ftyp"sv) && (has(b, 8, "isom"sv) || has(b, 8, "iso2"sv) || has(b, 8, "mp41"sv) ||
                                   has(b, 8, "mp42"sv) || has(b, 8, "avc1"sv) || has(b, 8, "dash"sv));
}
bool is_m4v(Bytes b) { return has(b, 4, "ftypM4V"sv); }
bool is_mov(Bytes b) { return has(b, 4, "ftypqt  "sv) || has(b, 4, "moov"sv); }
// WebM and Matroska open with the same four bytes; the text "webm", starting at an offset from 4
// to 63, tells them apart. is_mkv accepts both, so it has to be tried later.
bool is_webm(Bytes b) { return has(b, 0, "\x1A\x45\xDF\xA3"sv) && b.find("webm"sv, 4) != Bytes::npos && b.find("webm"sv, 4) < 64; }
bool is_mkv(Bytes b) { return has(b, 0, "\x1A\x45\xDF\xA3"sv); }
bool is_avi(Bytes b) { return has(b, 0, "RIFF"sv) && has(b, 8, "AVI "sv); }
bool is_wmv(Bytes b) { return has(b, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11"sv); }
// The fourth byte must lie in 0xB0 to 0xBF: 00 00 01 BA matches, while the icon header 00 00 01 00
// does not.
bool is_mpeg(Bytes b) { return has(b, 0, "\0\0\x01"sv) && b.size() > 3 && at(b, 3) >= 0xB0 && at(b, 3) <= 0xBF; }
bool is_flv(Bytes b) { return has(b, 0, "FLV\x01"sv); }
// --- Audio.
bool is_midi(Bytes b) { return has(b, 0, "MThd"sv); }
bool is_mp3(Bytes b) {
    // Without an ID3 tag the data must start with a frame header. Mask 0xE6 keeps three sync bits
    // and the two layer bits and ignores the rest: 0xFB & 0xE6 is 0xE2 and matches, while the JPEG
    // start FF D8 gives 0xC0 and does not.
    return has(b, 0, "ID3"sv) || (b.size() > 2 && at(b, 0) == 0xFF && (at(b, 1) & 0xE6) == 0xE2);
}
bool is_m4a(Bytes b) { return has(b, 4, "ftypM4A"sv); }
bool is_ogg(Bytes b) { return has(b, 0, "OggS"sv); }
bool is_flac(Bytes b) { return has(b, 0, "fLaC"sv); }
bool is_wav(Bytes b) { return has(b, 0, "RIFF"sv) && has(b, 8, "WAVE"sv); }
bool is_amr(Bytes b) { return has(b, 0, "#!AMR\n"sv); }
bool is_aiff(Bytes b) { return has(b, 0, "FORM"sv) && has(b, 8, "AIFF"sv); }
// --- Fonts.
bool is_woff(Bytes b) { return has(b, 0, "wOFF"sv) || has(b, 0, "wOF2"sv); }
bool is_sfnt(Bytes b) { return has(b, 0, "\0\x01\0\0\0"sv) || has(b, 0, "OTTO"sv); }
// --- Office documents.
bool is_ole(Bytes b) { return has(b, 0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv); }
// A ZIP local header has 30 fixed bytes, so the first entry's name starts at offset 30. An archive
// that begins with another entry fails here and is left to is_zip.
bool is_ooxml(Bytes b) { return has(b, 0, "PK\x03\x04"sv) && has(b, 30, "[Content_Types].xml"sv); }
// --- Archives.
bool is_zip(Bytes b) { return has(b, 0, "PK\x03\x04"sv) || has(b, 0, "PK\x05\x06"sv) || has(b, 0, "PK\x07\x08"sv); }
// The mark sits at offset 257 of the first header block, so input under 262 bytes cannot match.
bool is_tar(Bytes b) { return has(b, 257, "ustar"sv); }
bool is_rar(Bytes b) { return has(b, 0, "Rar!\x1A\x07"sv); }
bool is_gz(Bytes b) { return has(b, 0, "\x1F\x8B\x08"sv); }
bool is_bz2(Bytes b) { return has(b, 0, "BZh"sv); }
bool is_7z(Bytes b) { return has(b, 0, "7z\xBC\xAF\x27\x1C"sv); }
bool is_xz(Bytes b) { return has(b, 0, "\xFD" "7zXZ\0"sv); }
bool is_pdf(Bytes b) { return has(b, 0, "%PDF"sv); }
bool is_rtf(Bytes b) { return has(b, 0, "{\\rtf"sv); }
bool is_sqlite(Bytes b) { return has(b, 0, "SQLite format 3\0"sv); }
bool is_zstd(Bytes b) { return has(b, 0, "\x28\xB5\x2F\xFD"sv); }
bool is_ps(Bytes b) { return has(b, 0, "%!"sv); }

// --- Text kinds.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Input made of blanks alone gives an empty view, since substr allows a start equal to the size.
Bytes skip_space(Bytes b) {
    std::size_t i = 0;
    while (i < b.size() && is_space(b[i])) ++i;
    return b.substr(i);
}

// Only the letters of `b` are lowered, so `prefix` has to be written in lower case; a capital in
// it could not match.
bool starts_with_nocase(Bytes b, Bytes prefix) {
    if (b.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(b[i]) != prefix[i]) return false;
    }
    return true;
}

bool is_html(Bytes b) {
    // Markup that can only open an HTML document, each followed by a blank
    // or ">" so that "<body" does not match "<bodyguard".
    static constexpr std::array<Bytes, 17> tags = {"<!doctype html", "<html", "<head", "<script", "<iframe", "<h1",
                                                   "<div", "<font", "<table", "<a", "<style", "<title", "<b",
                                                   "<body", "<br", "<p", "<!--"};
    Bytes t = skip_space(b);
    for (Bytes tag : tags) {
        if (!starts_with_nocase(t, tag)) continue;
        if (tag == "<!--") return true;
        // A tag that ends the input does not count, as there is no next character to test. For
        // "<body>", the tag "<b" fails on "o" and the loop goes on to "<body", which matches.
        if (t.size() > tag.size() && (is_space(t[tag.size()]) || t[tag.size()] == '>')) return true;
    }
    return false;
}
// Unlike the HTML tags this is case-sensitive, and the trailing blank keeps out
// "<?xml-stylesheet".
bool is_xml(Bytes b) { return has(skip_space(b), 0, "<?xml "sv); }
bool is_shell(Bytes b) { return has(b, 0, "#!"sv); }

// The first matching row wins, so a narrow test must stand above a wider one that accepts the same
// bytes: is_webm before is_mkv, is_epub and is_ooxml before is_zip, and is_amr ("#!AMR") before
// is_shell ("#!").
constexpr MimeSignature SIGNATURES[] = {
    {"application/wasm", is_wasm},
    {"application/vnd.microsoft.portable-executable", is_exe},
    {"application/x-executable", is_elf},
    {"application/java", is_class},
    {"application/x-mach-binary", is_macho},
    {"application/vnd.android.dex", is_dex},
    {"application/x-x509-ca-cert", is_der},
    {"application/x-chrome-extension", is_crx},
    {"application/epub+zip", is_epub},
    {"application/x-mobipocket-ebook", is_mobi},
    {"image/jpeg", is_jpeg},
    {"image/jxl", is_jxl},
    {"image/png", is_png},
    {"image/gif", is_gif},
    {"image/webp", is_webp},
    {"image/tiff", is_tiff},
    {"image/bmp", is_bmp},
    {"image/vnd.adobe.photoshop", is_psd},
    {"image/vnd.microsoft.icon", is_ico},
    {"image/avif", is_avif},
    {"image/heif", is_heif},
    {"video/mp4", is_mp4},
    {"video/x-m4v", is_m4v},
    {"video/quicktime", is_mov},
    {"video/webm", is_webm},
    {"video/x-matroska", is_mkv},
    {"video/x-msvideo", is_avi},
    {"video/x-ms-wmv", is_wmv},
    {"video/mpeg", is_mpeg},
    {"video/x-flv", is_flv},
    {"audio/midi", is_midi},
    {"audio/mpeg", is_mp3},
    {"audio/m4a", is_m4a},
    {"audio/ogg", is_ogg},
    {"audio/x-flac", is_flac},
    {"audio/x-wav", is_wav},
    {"audio/amr", is_amr},
    {"audio/x-aiff", is_aiff},
    {"application/font-woff", is_woff},
    {"application/font-sfnt", is_sfnt},
    {"application/vnd.openxmlformats-officedocument", is_ooxml},
    {"application/x-ole-storage", is_ole},
    {"application/zip", is_zip},
    {"application/x-tar", is_tar},
    {"application/vnd.rar", is_rar},
    {"application/gzip", is_gz},
    {"application/x-bzip2", is_bz2},
    {"application/x-7z-compressed", is_7z},
    {"application/x-xz", is_xz},
    {"application/pdf", is_pdf},
    {"application/rtf", is_rtf},
    {"application/vnd.sqlite3", is_sqlite},
    {"application/zstd", is_zstd},
    {"application/postscript", is_ps},
    {"text/html", is_html},
    {"text/xml", is_xml},
    {"text/x-shellscript", is_shell},
};

struct SuffixType {
    std::string_view suffix;
    std::string_view mime;
};

// Suffixes carry no dot and are compared exactly, so "JS" is not found. There is no row for "png":
// such a file depends on its signature and otherwise ends at FALLBACK.
constexpr SuffixType SUFFIXES[] = {
    {"js", "text/javascript"},   {"mjs", "text/javascript"},        {"css", "text/css"},
    {"less", "text/css"},        {"sass", "text/css"},              {"styl", "text/css"},
    {"csv", "text/csv"},         {"html", "text/html"},             {"ico", "image/vnd.microsoft.icon"},
    {"json", "application/json"}, {"jsonld", "application/ld+json"}, {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},  {"svg", "image/svg+xml"},          {"txt", "text/plain"},
    {"bin", "application/octet-stream"},
};

constexpr std::string_view FALLBACK = "text/html";

}  // namespace

// The span stays valid for the whole run, since the array has static storage.
std::span<const MimeSignature> mime_signatures() { return SIGNATURES; }

std::string_view content_type_for_suffix(std::string_view path) {
    auto dot = path.rfind('.');
    // "app.min.js" gives "js". The dot may also sit in a folder name: "v1.2/app" gives "2/app",
    // which matches no row and so yields FALLBACK.
    std::string_view suffix = dot == std::string_view::npos ? path : path.substr(dot + 1);
    for (const SuffixType& s : SUFFIXES) {
        if (s.suffix == suffix) return s.mime;
    }
    return FALLBACK;
}

std::string_view asset_content_type(std::string_view bytes, std::string_view path) {
    // An SVG that opens with "<?xml " would be taken for text/xml, and one with a leading comment
    // for text/html; going straight to the suffix gives image/svg+xml.
    if (!path.ends_with(".svg")) {
        for (const MimeSignature& sig : SIGNATURES) {
            if (sig.matches(bytes)) {
                if (sig.mime != "text/plain") return sig.mime;
                break;
            }
        }
    }
    return content_type_for_suffix(path);
}

}  // namespace mw
