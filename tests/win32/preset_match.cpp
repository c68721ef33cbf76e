// Finds the moment of the preset's image that a screen shot shows. Reads the
// shot, a 1920 × 1080 binary PPM, on standard input; renders the preset as the
// engine draws it, for each seed from FIRST to LAST (the screen saver seeds the
// generator with the calendar second of its first idle step); compares the
// shot with the back buffer at every copy to the window in the last LATE passes
// of the image, and at the end of each of them. Prints the closest moment:
// "seed S, pass P, copy C: N pixels apart" (copy "end" for the end of a pass).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "VelkFlameSS.h"
#include "memory_window.h"

namespace {

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;
constexpr std::uint32_t kPasses = 25;

// The next number of a PPM header, past blanks and comment lines; -1 if none.
int header_number(std::FILE* in)
{
    int c = std::fgetc(in);
    while (c == '#' || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = std::fgetc(in);
        c = std::fgetc(in);
    }
    int number = -1;
    for (; c >= '0' && c <= '9'; c = std::fgetc(in))
        number = (number < 0 ? 0 : number * 10) + (c - '0');
    return number; // the one blank after it is consumed
}

// The shot as 0x00RRGGBB words, or an empty vector if it is not a PPM of the screen's size.
std::vector<std::uint32_t> read_shot(std::FILE* in)
{
    if (std::fgetc(in) != 'P' || std::fgetc(in) != '6')
        return {};
    const int width = header_number(in);
    const int height = header_number(in);
    const int depth = header_number(in);
    if (width != kWidth || height != kHeight || depth != 255)
        return {};
    std::vector<unsigned char> bytes(static_cast<std::size_t>(width) * height * 3);
    if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
        return {};
    std::vector<std::uint32_t> shot(bytes.size() / 3);
    for (std::size_t i = 0; i < shot.size(); i++)
        shot[i] = std::uint32_t{bytes[3 * i]} << 16 | std::uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    return shot;
}

struct Moment {
    long apart = -1;
    std::uint32_t seed = 0, pass = 0;
    std::string copy;
};

// A back buffer that compares itself with the shot whenever the window would
// show it, while `watching` is set.
class ComparingWindow final : public velk::Window {
public:
    explicit ComparingWindow(const std::vector<std::uint32_t>& shot) : shot_(shot), buffer_(kWidth, kHeight) {}
    std::uint32_t* obtain() override
    {
        copies_ = 0;
        return buffer_.obtain();
    }
    void copy() override { compare(std::to_string(copies_++)); }
    void release() override { compare("end"); }

    bool watching = false;
    std::uint32_t seed = 0, pass = 0;
    Moment best;

private:
    void compare(const std::string& copy)
    {
        if (!watching)
            return;
        long apart = 0;
        for (std::size_t i = 0; i < shot_.size(); i++)
            apart += buffer_.pixels()[i] != shot_[i];
        if (best.apart < 0 || apart < best.apart)
            best = Moment{apart, seed, pass, copy};
    }

    const std::vector<std::uint32_t>& shot_;
    velk::MemoryWindow buffer_;
    long copies_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: preset_match FIRST LAST LATE < shot.ppm\n");
        return 2;
    }
    const std::vector<std::uint32_t> shot = read_shot(stdin);
    if (shot.empty()) {
        std::fprintf(stderr, "preset_match: standard input is not a %d x %d PPM of 8-bit samples\n", kWidth, kHeight);
        return 2;
    }
    const auto first = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const auto last = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto late = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
    Moment best;
    for (std::uint32_t seed = first; seed <= last; seed++) {
        ComparingWindow window(shot);
        velk::xres = kWidth;
        velk::yres = kHeight;
        velk::g_hWnd = &window;
        velk::initialize();
        velk::firstimage = 1;
        velk::srand(seed);
        window.seed = seed;
        for (std::uint32_t pass = 0; pass < kPasses; pass++) {
            window.pass = pass;
            window.watching = pass + late >= kPasses;
            velk::flame(pass);
        }
        if (best.apart < 0 || window.best.apart < best.apart)
            best = window.best;
    }
    std::printf("seed %u, pass %u, copy %s: %ld pixels apart\n", best.seed, best.pass, best.copy.c_str(), best.apart);
    return 0;
}
