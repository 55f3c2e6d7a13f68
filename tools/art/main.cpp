// ge-art: draws every picture of the game's bundle into a folder.
//   ge-art --out DIR [--contact-sheet FILE] [--jobs N] [--only NAME]...
//          [--preview DIR] [--armatures DIR [--armature-gen PROGRAM]]
//   ge-art --icons DIR --icon-sizes N,N,...
// --only limits the run to the named sheets and files; --preview also writes
// each sheet's texture, as the game gets it, as a PNG on a grey ground, for
// looking at. The tables of the sheets' and the single pictures' texture
// forms (form, bytes as a texture, its worst frame; the best 16-bit form and
// its worst frame) go to standard output.
// --armatures writes the descriptions of the game's armatures into DIR and,
// with --armature-gen, runs that generator on each of them, which writes the
// armature files into the --out folder (the skins are this run's sheets).
// --icons draws only the game's icon for the desktop, at each of the sizes,
// as "<N>x<N>.png" (8-bit RGBA) in DIR.
// Sprite sheets become "<name>.plist" and "<name>.pvr.gez" (enciphered with
// the game's texture key), single pictures PNG files (opaque ones in the
// RGB565 form of PictureFile.h where it holds). The same program
// always writes the same bytes.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Armatures.h"
#include "Catalog.h"
#include "ContactSheet.h"
#include "PanelArt.h"
#include "PictureFile.h"
#include "Sheet.h"
#include "model/TextureKey.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: ge-art --out DIR [--contact-sheet FILE] [--jobs N] [--only NAME]... [--preview DIR]\n"
                 "              [--armatures DIR [--armature-gen PROGRAM]]\n"
                 "       ge-art --icons DIR --icon-sizes N,N,...\n");
    return 2;
}

bool isPieceSheet(const std::string& name) {
    return name.size() > 6 && name.compare(0, 2, "p_") == 0 && name.compare(name.size() - 4, 4, "_ani") == 0;
}

int pieceLevel(const std::string& name) { return std::atoi(name.c_str() + 2); }

// Makes a folder and its parents; failures show when files are written.
void makeFolder(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
}

// Runs a program with its arguments (no shell); true when it exits with 0.
bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes the armature descriptions and, given a generator, the armature
// files; the errors it meets.
std::vector<std::string> makeArmatures(const art::FrameSizes& sizes, const std::string& descriptions,
                                       const std::string& generator, const std::string& out) {
    std::vector<std::string> errors;
    makeFolder(descriptions);
    for (const art::ArmatureText& a : art::armatureDescriptions(sizes)) {
        const std::string path = descriptions + "/" + a.name + ".json";
        if (!art::writeFileAtomically(path, a.json.data(), a.json.size())) {
            errors.push_back("cannot write " + path);
            continue;
        }
        if (!generator.empty() &&
            !run({generator, "--forms", "exportjson", "--no-sheet", "--quiet", path, out}))
            errors.push_back(a.name + ": " + generator + " failed");
    }
    return errors;
}

// "16,32,512": the sizes, each from 1 to 4096; empty when the list is not one.
std::vector<int> iconSizes(const std::string& list) {
    std::vector<int> sizes;
    size_t at = 0;
    while (at <= list.size()) {
        const size_t comma = std::min(list.find(',', at), list.size());
        const std::string item = list.substr(at, comma - at);
        char* end = nullptr;
        const long size = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || size < 1 || size > 4096) return {};
        sizes.push_back(static_cast<int>(size));
        at = comma + 1;
    }
    return sizes;
}

// The game's icon at each size into `folder`; the errors it meets. Each
// size is drawn with Cairo's font caches new, as the first picture of a run
// is: its text drawn after the same text at another size came out a little
// different.
std::vector<std::string> writeIcons(const std::string& folder, const std::vector<int>& sizes) {
    std::vector<std::string> errors;
    makeFolder(folder);
    for (int size : sizes) {
        const std::string path = folder + "/" + std::to_string(size) + "x" + std::to_string(size) + ".png";
        if (!art::writePng(path, art::appIcon(size))) errors.push_back("cannot write the icon " + path);
        cairo_debug_reset_static_data();
    }
    return errors;
}

// "45.0", "inf" for equal pictures.
std::string decibels(double psnr) {
    if (!std::isfinite(psnr)) return "inf";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", psnr);
    return text;
}

// The table of the textures' forms, by name: the form the file holds (every
// renderer draws it) with its bytes as a texture and its worst frame, then
// the best 16-bit form with its worst frame and whether a GPU or a software
// rasteriser may draw it (TextureFormat.h). `kind` names the rows ("sheet",
// "picture").
void printTextureTable(const char* kind, std::vector<art::TextureReport> reports) {
    if (reports.empty()) return;
    std::sort(reports.begin(), reports.end(),
              [](const art::TextureReport& a, const art::TextureReport& b) { return a.name < b.name; });
    std::printf("%-26s %11s %-9s %9s %5s %5s | %-9s %-28s %5s %5s %6s %s\n", kind, "size", "form", "bytes", "dB",
                "noise", "16-bit", "worst frame", "dB", "noise", "uneven", "drawn by");
    size_t total = 0, full = 0;
    for (const art::TextureReport& r : reports) {
        const art::FormChoice& c = r.choice;
        char size[24];
        std::snprintf(size, sizeof size, "%dx%d", r.width, r.height);
        std::printf("%-26s %11s %-9s %9zu %5s %5.2f", r.name.c_str(), size, art::formatName(c.format), r.textureBytes,
                    decibels(c.measure.worst.psnr).c_str(), c.measure.worst.flatNoise);
        if (c.best16.format == art::TextureFormat::RGBA8888) {
            std::printf(" | -\n");
        } else {
            const art::FormMeasure& m = c.best16;
            const bool gpu = m.holds(art::kGpuThreshold), software = m.holds(art::kSoftwareThreshold);
            std::printf(" | %-9s %-28s %5s %5.2f %5.1f%% %s\n", art::formatName(m.format), m.worstFrame.c_str(),
                        decibels(m.worst.psnr).c_str(), m.worst.flatNoise, 100 * m.worst.unevenShare,
                        gpu ? "both" : software ? "software only" : "neither");
        }
        total += r.textureBytes;
        full += size_t(r.width) * r.height * 4;
    }
    std::printf("%zu %ss: %zu bytes as textures (%zu as RGBA8888). A form is drawn by a GPU at %.0f dB or more on "
                "every frame, by a software rasteriser at %.0f dB or more; on both, a flat area keeps a mean noise of "
                "at most %.0f level and at most %.0f%% of its blocks uneven\n",
                reports.size(), kind, total, full, art::kGpuThreshold.minPsnr, art::kSoftwareThreshold.minPsnr,
                art::kGpuThreshold.maxFlatNoise, 100 * art::kGpuThreshold.maxUnevenShare);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, contact, preview, armatures, generator, icons;
    std::vector<int> iconSizeList;
    std::set<std::string> only;
    unsigned jobs = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--out")
            out = argv[++i];
        else if (arg == "--contact-sheet")
            contact = argv[++i];
        else if (arg == "--jobs")
            jobs = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--armatures")
            armatures = argv[++i];
        else if (arg == "--armature-gen")
            generator = argv[++i];
        else if (arg == "--preview")
            preview = argv[++i];
        else if (arg == "--only")
            only.insert(argv[++i]);
        else if (arg == "--icons")
            icons = argv[++i];
        else if (arg == "--icon-sizes") {
            if ((iconSizeList = iconSizes(argv[++i])).empty()) return usage();
        } else
            return usage();
    }
    if (!icons.empty() || !iconSizeList.empty()) {
        if (icons.empty() || iconSizeList.empty() || !out.empty()) return usage();
        const std::vector<std::string> errors = writeIcons(icons, iconSizeList);
        for (const std::string& e : errors) std::fprintf(stderr, "ge-art: %s\n", e.c_str());
        cairo_debug_reset_static_data();
        FcFini();
        return errors.empty() ? 0 : 1;
    }
    if (out.empty()) return usage();
    makeFolder(out);
    if (!preview.empty()) makeFolder(preview);

    // Work items: sheets, then single pictures, in catalog order.
    const auto& sheets = art::sheetJobs();
    const auto& images = art::imageJobs();
    auto wanted = [&](const std::string& name) { return only.empty() || only.count(name) != 0; };
    std::vector<art::Sheet> pieces(11, art::Sheet(""));
    std::atomic<size_t> nextItem{0};
    std::mutex errorsLock;
    std::vector<std::string> errors;
    art::FrameSizes sizes;
    std::vector<art::TextureReport> reports, pictureReports;
    const size_t total = sheets.size() + images.size();
    auto work = [&]() {
        for (size_t i = nextItem++; i < total; i = nextItem++) {
            std::string error;
            if (i < sheets.size()) {
                const art::SheetJob& job = sheets[i];
                // Piece sheets feed the contact sheet, and every sheet's frame
                // sizes the armature descriptions.
                if (!wanted(job.name) && !(isPieceSheet(job.name) && !contact.empty()) && armatures.empty()) continue;
                art::Sheet sheet = job.make();
                {
                    std::lock_guard<std::mutex> lock(errorsLock);
                    for (const art::SheetFrame& f : sheet.frames())
                        sizes[f.name] = {f.picture.width(), f.picture.height()};
                }
                art::TextureReport report;
                if (wanted(job.name)) {
                    const bool written = sheet.write(out, kGameTextureKey, error, &report);
                    std::lock_guard<std::mutex> lock(errorsLock);
                    if (written)
                        reports.push_back(report);
                    else
                        errors.push_back(error);
                }
                if (!preview.empty() && wanted(job.name)) art::writePreview(preview + "/" + job.name + ".png", sheet);
                if (isPieceSheet(job.name)) pieces[pieceLevel(job.name) - 1] = std::move(sheet);
            } else {
                const art::ImageJob& job = images[i - sheets.size()];
                if (!wanted(job.file)) continue;
                art::TextureReport report;
                const bool written = art::writePicture(out + "/" + job.file, job.make(), &report);
                std::lock_guard<std::mutex> lock(errorsLock);
                if (written)
                    pictureReports.push_back(report);
                else
                    errors.push_back(job.file + ": cannot write into " + out);
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < jobs; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();

    printTextureTable("sheet", reports);
    printTextureTable("picture", pictureReports);
    if (!contact.empty() && !art::writePng(contact, art::pieceContactSheet(pieces)))
        errors.push_back("cannot write the contact sheet " + contact);
    if (!armatures.empty()) {
        for (const std::string& e : makeArmatures(sizes, armatures, generator, out)) errors.push_back(e);
    }
    std::sort(errors.begin(), errors.end());
    for (const std::string& e : errors) std::fprintf(stderr, "ge-art: %s\n", e.c_str());
    // Let go of the font caches, so leak checkers see a clean exit.
    cairo_debug_reset_static_data();
    FcFini();
    return errors.empty() ? 0 : 1;
}
