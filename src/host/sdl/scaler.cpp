#include "host/sdl/scaler.h"

#include <algorithm>
#include <cstring>

namespace {

// The taps of a picture axis of `length` pixels over `dots` frame dots at
// sixteenths / 16. Picture pixel i's centre, in the prescaled image (dots x
// prescale pixels long), is (i + 1/2) x 16 x prescale / sixteenths - 1/2;
// kept in 1/256 of a pixel.
std::vector<Tap> axis_taps(int dots, int length, int sixteenths)
{
    const int prescale = std::max(1, (sixteenths + 15) / 16);
    const int64_t prescaled_last = int64_t{dots} * prescale - 1;
    std::vector<Tap> taps(static_cast<size_t>(length));
    for (int i = 0; i < length; i++) {
        int64_t centre = (int64_t{2 * i + 1} * 16 * prescale * 256) / (2 * sixteenths) - 128;
        centre = std::clamp<int64_t>(centre, 0, prescaled_last * 256);
        int64_t pixel = centre >> 8, fraction = centre & 255;
        int64_t next = std::min(pixel + 1, prescaled_last);
        int dot = static_cast<int>(pixel / prescale);
        bool meets_next_dot = next / prescale != dot && fraction != 0;
        taps[static_cast<size_t>(i)] =
            Tap{static_cast<uint16_t>(dot), static_cast<uint8_t>(meets_next_dot ? fraction : 0)};
    }
    return taps;
}

// The picture pixels whose taps reach dots [first, end): the taps run in
// order, so the range is found by bisection.
void pixels_of(const std::vector<Tap>& taps, int first, int end, int* from, int* to)
{
    auto reaches = [](const Tap& t) { return t.dot + (t.weight ? 1 : 0); };
    auto lo = std::partition_point(taps.begin(), taps.end(),
                                   [&](const Tap& t) { return reaches(t) < first; });
    auto hi = std::partition_point(lo, taps.end(), [&](const Tap& t) { return t.dot < end; });
    *from = static_cast<int>(lo - taps.begin());
    *to = static_cast<int>(hi - taps.begin());
}

// a and b mixed, weight / 256 of b, per channel of 0x00RRGGBB.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weight)
{
    uint32_t keep = 256 - weight;
    uint32_t red_blue = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8) & 0xFF00FF;
    uint32_t green = (((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8) & 0x00FF00;
    return red_blue | green;
}

// The same over whole lines, a byte (channel) at a time: in that form the
// compiler does sixteen channels per instruction.
void blend_line(uint32_t* __restrict out, const uint32_t* __restrict a,
                const uint32_t* __restrict b, int count, uint32_t weight)
{
    auto* to = reinterpret_cast<uint8_t*>(out);
    const auto* x = reinterpret_cast<const uint8_t*>(a);
    const auto* y = reinterpret_cast<const uint8_t*>(b);
    const uint16_t keep = static_cast<uint16_t>(256 - weight), take = static_cast<uint16_t>(weight);
    for (int i = 0; i < count * 4; i++)
        to[i] = static_cast<uint8_t>(static_cast<uint16_t>(x[i] * keep + y[i] * take) >> 8);
}

// Frame row `row` scaled across into the picture columns of area, cached:
// a picture row needs frame rows r and r + 1 at most, which never share a
// parity.
const uint32_t* row_across(Scaler* s, const uint32_t* frame, int row, const PictureRect& area)
{
    int slot = row & 1;
    std::vector<uint32_t>& line = s->rows[slot];
    if (s->row_in[slot] == row) return line.data() + area.x;
    const uint32_t* dots = frame + static_cast<size_t>(row) * GRAPHICS_WIDTH;
    const Tap* taps = s->across.data();
    uint32_t* out = line.data();
    for (int i = area.x; i < area.x + area.width; i++) out[i] = dots[taps[i].dot];
    // The few columns where two dots meet, over the plain loop's dots.
    auto blended = std::lower_bound(s->blended_across.begin(), s->blended_across.end(), area.x);
    for (; blended != s->blended_across.end() && *blended < area.x + area.width; ++blended) {
        Tap t = taps[*blended];
        out[*blended] = blend(dots[t.dot], dots[t.dot + 1], t.weight);
    }
    s->row_in[slot] = row;
    return line.data() + area.x;
}

}  // namespace

void scaler_setup(Scaler* scaler, const FrameView& view)
{
    scaler->sixteenths = view.sixteenths;
    if (view.sixteenths <= 0) {
        scaler->across.clear();
        scaler->down.clear();
        scaler->blended_across.clear();
        return;
    }
    scaler->across = axis_taps(GRAPHICS_WIDTH, view.width, view.sixteenths);
    scaler->down = axis_taps(GRAPHICS_HEIGHT, view.height, view.sixteenths);
    scaler->blended_across.clear();
    for (size_t i = 0; i < scaler->across.size(); i++)
        if (scaler->across[i].weight) scaler->blended_across.push_back(static_cast<int>(i));
    for (std::vector<uint32_t>& line : scaler->rows) line.assign(scaler->across.size(), 0);
}

PictureRect picture_rect_of(const Scaler& scaler, const FrameRect& r)
{
    int left, right, top, bottom;
    pixels_of(scaler.across, r.x, r.x + r.width, &left, &right);
    pixels_of(scaler.down, r.y, r.y + r.height, &top, &bottom);
    if (right <= left || bottom <= top) return PictureRect{};
    return PictureRect{left, top, right - left, bottom - top};
}

void scale_area(Scaler* scaler, const uint32_t* frame, const PictureRect& area, uint32_t* picture,
                int pitch_pixels)
{
    // The cached rows hold only the columns of the area they were made for.
    scaler->row_in[0] = scaler->row_in[1] = -1;
    for (int y = area.y; y < area.y + area.height; y++) {
        Tap t = scaler->down[static_cast<size_t>(y)];
        uint32_t* out = picture + static_cast<size_t>(y) * pitch_pixels + area.x;
        const uint32_t* upper = row_across(scaler, frame, t.dot, area);
        if (t.weight == 0) {
            std::memcpy(out, upper, static_cast<size_t>(area.width) * sizeof *out);
            continue;
        }
        const uint32_t* lower = row_across(scaler, frame, t.dot + 1, area);
        blend_line(out, upper, lower, area.width, t.weight);
    }
}
