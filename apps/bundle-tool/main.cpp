// bundle-tool: the content build of the packaged resources. Writes the packaged-mode resource manifest, or the
// bundle form of a resources folder (bundles, the bundle-mode resource manifest and the bundle manifest).

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/bundle-tool/bundle_build.h"
#include "core/io/file_write.h"
#include "engine/base/log.h"

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  bundle-tool manifest <resources-folder> [--check]\n"
    "      writes <resources-folder>/ResourcesManifest.txt, the manifest of packaged mode (with --check: only\n"
    "      says whether the file is up to date; exit 1 when not)\n"
    "  bundle-tool build <resources-folder> <output-folder> [--deps <file>]\n"
    "      writes one bundle per resource, \"resourcesmanifest\" and \"StreamingAssets\" into the output folder;\n"
    "      the dependency file lists \"<bundle> <dependency> ...\" one bundle a line\n"
    "  bundle-tool --help\n";

// Builds the expected text first in both modes, so a bad folder or a name clash throws to main
// before the file is touched.
int Manifest(const std::string& folder, bool check) {
  auto text = bundle_tool::PackagedManifest(bundle_tool::ScanResources(folder));
  auto file = std::filesystem::path(folder) / "ResourcesManifest.txt";
  if (check) {
    // A missing file reads as empty text, which never equals the expected text because that has at
    // least its two header rows. It is therefore reported as out of date.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream current;
    current << in.rdbuf();
    if (current.str() == text) return 0;
    std::fprintf(stderr, "bundle-tool: %s is out of date; run bundle-tool manifest %s\n", file.c_str(), folder.c_str());
    return 1;
  }
  std::string reason;
  if (!core::WriteFileAtomically(file, text, &reason)) {
    std::fprintf(stderr, "bundle-tool: cannot write %s: %s\n", file.c_str(), reason.c_str());
    return 1;
  }
  return 0;
}

int Build(const std::string& folder, const std::string& out, const std::string& depsFile) {
  std::string deps;
  if (!depsFile.empty()) {
    std::ifstream in(depsFile, std::ios::binary);
    // An unreadable dependency file stops the build before any output; going on with empty text
    // would write a manifest without dependencies.
    if (!in) {
      std::fprintf(stderr, "bundle-tool: cannot read %s\n", depsFile.c_str());
      return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    deps = text.str();
  }
  // The count includes "resourcesmanifest" but not "StreamingAssets": three resources print as 4
  // bundles and the manifest.
  auto report = bundle_tool::BuildBundles(folder, out, deps);
  std::printf("bundle-tool: %zu bundles and the manifest written to %s\n", report.bundles.size(), out.c_str());
  return 0;
}

}  // namespace

// Exit status is 0 for success, 1 for a failed command or a stale manifest, and 2 for bad usage.
// Exceptions from the build functions end here as one line on stderr.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  engine::Debug::SetConsoleEcho(false);
  try {
    // The empty test comes first so that args[0] exists. Help that was asked for goes to stdout
    // with status 0; a bare call gets the same text on stderr with status 2.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
      std::fputs(kUsage, args.empty() ? stderr : stdout);
      return args.empty() ? 2 : 0;
    }
    // Argument counts must match exactly, so a misspelt flag or an extra word falls through to the
    // usage text instead of being ignored.
    if (args[0] == "manifest" && (args.size() == 2 || (args.size() == 3 && args[2] == "--check")))
      return Manifest(args[1], args.size() == 3);
    if (args[0] == "build" && args.size() == 3) return Build(args[1], args[2], {});
    if (args[0] == "build" && args.size() == 5 && args[3] == "--deps") return Build(args[1], args[2], args[4]);
    std::fputs(kUsage, stderr);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bundle-tool: %s\n", e.what());
    return 1;
  }
}
