// Build-time generator of the embedded asset table and the application record.
//
//   embed-assets table <front-end build folder> <output folder>
//       writes embedded_assets.cpp and embedded_assets.bin
//   embed-assets record <configuration file> <output header> [<updater public key> [<version>]]
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app_record.hpp"
#include "table_builder.hpp"

namespace {

bool write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the compressed blob byte for byte, and truncation stops a shorter result
    // from keeping the tail of an older file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Returns the exit status 1, so a caller can report and stop in a single return statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "embed-assets: %s\n", message.c_str());
    return 1;
}

int make_table(const std::filesystem::path& dist, const std::filesystem::path& out_dir) {
    auto files = mw::embed::read_folder(dist);
    if (!files) return fail(files.message());
    auto built = mw::embed::build_table(*files);
    if (!built) return fail(built.message() + " (in " + dist.string() + ")");
    // The table has to read back each source file before anything is written, so a failed check
    // leaves earlier output untouched.
    if (auto checked = mw::embed::verify_table(*built, *files); !checked) return fail(checked.message());
    // The generated source names this path in an .incbin directive, and the assembler would look
    // up a relative one from its own working folder.
    const auto blob_path = std::filesystem::absolute(out_dir / "embedded_assets.bin");
    if (!write_file(blob_path, built->blob)) return fail("cannot write " + blob_path.string());
    const auto source = out_dir / "embedded_assets.cpp";
    if (!write_file(source, mw::embed::emit_table_source(*built, blob_path))) return fail("cannot write " + source.string());
    // Identical files share a stream: three files, two of them equal, count as 2 streams, while
    // the raw size still counts both copies.
    std::printf("embed-assets: %zu files in %zu streams, %zu bytes stored for %zu\n", built->entries.size(),
                built->stream_count, built->blob.size(), built->raw_bytes);
    return 0;
}

int make_record(const std::filesystem::path& config, const std::filesystem::path& header, const std::string& pubkey,
                const std::string& version) {
    std::ifstream in(config, std::ios::binary);
    if (!in) return fail("cannot read " + config.string());
    std::ostringstream text;
    text << in.rdbuf();
    // Icon paths resolve against the configuration's own folder, and empty text becomes nullopt,
    // which keeps the configured value.
    auto record = mw::embed::emit_app_record(text.str(), config.parent_path(),
                                             pubkey.empty() ? std::nullopt : std::optional<std::string>(pubkey),
                                             version.empty() ? std::nullopt : std::optional<std::string>(version));
    if (!record) return fail(config.string() + ": " + record.message());
    if (!write_file(header, *record)) return fail("cannot write " + header.string());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "table" && argc == 4) return make_table(argv[2], argv[3]);
    // argc includes the program name and the mode, so 4 means no overrides. The version comes
    // after the key; to override it alone, pass "" as the key, which gives argc 6.
    if (mode == "record" && argc >= 4 && argc <= 6)
        return make_record(argv[2], argv[3], argc >= 5 ? argv[4] : "", argc == 6 ? argv[5] : "");
    return fail("usage: embed-assets table <folder> <output folder> | record <config> <header> [<pubkey> [<version>]]");
}
