/*
 * Packs a recorded frame, the pictures not yet sent and the damaged areas into one flat run of
 * 32-bit words, and on the receiving end checks those words and paints them. Both ends number the
 * messages and drop a picture left unused for kPictureKeep of them, so the writer can tell from
 * its own table what the painter still holds. That works only if the painter takes each non-empty
 * message once and in order; after a lost or refused one, reset() makes the writer send its
 * pictures anew.
 */
#include "engine/raster/FrameMessage.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace engine::raster {
namespace {

constexpr std::uint32_t kMagic = 0x31465346;  // "FSF1" in memory order
// Magic, width and height, then the picture's rectangle, then five counts: 3 + 4 + 5. paint()
// reads them by fixed position, so putHeader() and paint() have to change together.
constexpr std::size_t kHeaderWords = 12;
constexpr std::size_t kPictureHeaderWords = 4;
// Serial 2, blend and rectangle flag 2, rectangle floats 8, colour 1, corner and index ranges 4,
// bounds 4. write() must append exactly this many, or paint() reads the later commands shifted.
constexpr std::size_t kCommandWords = 21;
constexpr std::size_t kCornerWords = sizeof(Corner) / 4;
constexpr std::size_t kRectWords = 4;
// Larger than any screen or picture the game has; a larger one is a damaged message.
constexpr std::uint32_t kLargestSide = 16384;

static_assert(sizeof(Corner) % 4 == 0, "corners travel as whole words");

std::uint32_t wordOf(float value) {
  std::uint32_t word;
  std::memcpy(&word, &value, 4);
  return word;
}

float floatOf(std::uint32_t word) {
  float value;
  std::memcpy(&value, &word, 4);
  return value;
}

std::uint32_t low(std::uint64_t v) { return static_cast<std::uint32_t>(v); }
std::uint32_t high(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }
std::uint64_t joined(std::uint32_t lo, std::uint32_t hi) { return (static_cast<std::uint64_t>(hi) << 32) | lo; }

// Negative coordinates wrap to large words and rectAt() turns them back: -1 travels as 0xffffffff.
void putRect(std::vector<std::uint32_t>& words, const PixelRect& r) {
  words.insert(words.end(), {static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
                             static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height)});
}

struct Counts {
  std::size_t pictures, commands, corners, indices, rects;
};

void putHeader(std::vector<std::uint32_t>& words, int width, int height, const PixelRect& picture, const Counts& n) {
  words.insert(words.end(), {kMagic, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
  putRect(words, picture);
  for (std::size_t count : {n.pictures, n.commands, n.corners, n.indices, n.rects})
    words.push_back(static_cast<std::uint32_t>(count));
}

// The texel count is not sent: paint() takes it as width * height, so premultiplied must hold
// exactly that many words. A 2 by 2 picture adds 4 + 4 words.
void putPicture(std::vector<std::uint32_t>& words, std::uint64_t serial, const Picture& picture) {
  words.insert(words.end(), {low(serial), high(serial), static_cast<std::uint32_t>(picture.width),
                             static_cast<std::uint32_t>(picture.height)});
  words.insert(words.end(), picture.premultiplied.begin(), picture.premultiplied.end());
}

PixelRect rectAt(const std::uint32_t* w) {
  return PixelRect{static_cast<std::int32_t>(w[0]), static_cast<std::int32_t>(w[1]), static_cast<std::int32_t>(w[2]),
                   static_cast<std::int32_t>(w[3])};
}

// Reads words front to back; every take checks there are enough left.
class Reader {
 public:
  Reader(const std::uint32_t* words, std::size_t count) : at(words), left(count) {}
  // Null means too few words are left, and nothing is consumed then. Taking 0 words after the
  // header gives a non-null pointer, so an empty section is not mistaken for a short message.
  const std::uint32_t* take(std::size_t n) {
    if (n > left) return nullptr;
    const std::uint32_t* taken = at;
    at += n;
    left -= n;
    return taken;
  }
  bool done() const { return left == 0; }

 private:
  const std::uint32_t* at;
  std::size_t left;
};

bool finite(const float* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

// Lets go of what no message has used for kPictureKeep messages.
template <class Held, class LastUse>
void forgetUnused(Held& held, std::uint64_t message, LastUse lastUse) {
  // A last use is never later than the current message, so the unsigned difference cannot wrap.
  // With a keep of 3, say, a picture last used in message 5 survives message 7 and goes at 8.
  for (auto it = held.begin(); it != held.end();) {
    it = message - lastUse(it->second) >= kPictureKeep ? held.erase(it) : std::next(it);
  }
}

}  // namespace

const std::vector<std::uint32_t>& FrameMessageWriter::write(const PaintableFrame& painted,
                                                            const std::vector<PixelRect>& damage, int width,
                                                            int height) {
  const RecordedFrame& frame = *painted.frame;
  ++messages;
  // The whole message is sized first: a screen's first frame carries
  // megabytes of pictures, which growing as it goes would copy again and again.
  newPictures.clear();
  std::size_t size = kHeaderWords + frame.commands.size() * kCommandWords + frame.corners.size() * kCornerWords +
                     frame.indices.size() + damage.size() * kRectWords;
  for (std::size_t i = 0; i < frame.commands.size(); ++i) {
    const Picture* picture = painted.pictures[i];
    std::uint64_t serial = frame.commands[i].textureSerial;
    if (!picture || serial == 0) continue;
    // Only the first use of an unknown serial adds its picture, so two commands sharing one send
    // it once; later uses just renew the entry.
    auto [entry, added] = lastUse.try_emplace(serial, messages);
    entry->second = messages;
    if (!added) continue;
    newPictures.push_back(i);
    size += kPictureHeaderWords + picture->premultiplied.size();
  }
  words.clear();
  words.reserve(size);
  putHeader(words, width, height, painted.picture,
            {newPictures.size(), frame.commands.size(), frame.corners.size(), frame.indices.size(), damage.size()});
  for (std::size_t i : newPictures) putPicture(words, frame.commands[i].textureSerial, *painted.pictures[i]);

  for (std::size_t i = 0; i < frame.commands.size(); ++i) {
    const DrawCommand& c = frame.commands[i];
    // A missing picture goes out as serial 0, which paint() accepts as no picture; the real serial
    // could make it refuse the whole message for a picture it was never sent.
    std::uint64_t serial = painted.pictures[i] ? c.textureSerial : 0;
    const Rectangle& r = c.rectangle;
    // The order is that of w[0] to w[16] in paint(). Red is the colour's lowest byte: r 255, g
    // 128, b 0, a 255 gives 0xff0080ff.
    words.insert(words.end(),
                 {low(serial), high(serial), static_cast<std::uint32_t>(c.blend), c.isRectangle ? 1u : 0u,
                  wordOf(r.x0), wordOf(r.y0), wordOf(r.x1), wordOf(r.y1), wordOf(r.u0), wordOf(r.v0), wordOf(r.u1),
                  wordOf(r.v1),
                  static_cast<std::uint32_t>(r.r) | static_cast<std::uint32_t>(r.g) << 8 |
                      static_cast<std::uint32_t>(r.b) << 16 | static_cast<std::uint32_t>(r.a) << 24,
                  c.firstCorner, c.cornerCount, c.firstIndex, c.indexCount});
    putRect(words, c.bounds);
  }
  std::size_t at = words.size();
  words.resize(at + frame.corners.size() * kCornerWords);
  if (!frame.corners.empty()) std::memcpy(words.data() + at, frame.corners.data(), frame.corners.size() * sizeof(Corner));
  for (int index : frame.indices) words.push_back(static_cast<std::uint32_t>(index));
  for (const PixelRect& r : damage) putRect(words, r);

  // Runs after this message's uses are stamped, so a picture used just now stays even if it was
  // due to go.
  forgetUnused(lastUse, messages, [](std::uint64_t use) { return use; });
  return words;
}

// Sends a picture before a frame needs it, in a message without commands or damage. An empty
// result means the serial is 0 or already in the table: there is nothing to send, and the message
// count stays put. Width and height should be the current frame's, since paint() starts its pixels
// afresh when either differs.
const std::vector<std::uint32_t>& FrameMessageWriter::writeAhead(std::uint64_t serial, const Picture& picture,
                                                                 int width, int height) {
  words.clear();
  if (serial == 0 || !lastUse.try_emplace(serial, messages + 1).second) return words;
  ++messages;
  words.reserve(kHeaderWords + kPictureHeaderWords + picture.premultiplied.size());
  putHeader(words, width, height, PixelRect{}, {1, 0, 0, 0, 0});
  putPicture(words, serial, picture);
  forgetUnused(lastUse, messages, [](std::uint64_t use) { return use; });
  return words;
}

// The count may restart while the painter's runs on, because each side compares only its own
// numbers with each other.
void FrameMessageWriter::reset() {
  lastUse.clear();
  messages = 0;
}

// Returns false for a message it refuses. The checks come before the first change to held,
// messages and pixels, so a refusal leaves the kept pictures and the painted image as they were;
// only frame and damage, which the next message refills, may be left part-way.
bool FrameMessagePainter::paint(const std::uint32_t* words, std::size_t count) {
  Reader in(words, count);
  const std::uint32_t* header = in.take(kHeaderWords);
  if (!header || header[0] != kMagic) return false;
  std::uint32_t width = header[1], height = header[2];
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) return false;
  PixelRect picture = rectAt(header + 3);
  std::uint32_t pictureCount = header[7], commandCount = header[8], cornerCount = header[9], indexCount = header[10],
                damageCount = header[11];

  struct NewPicture {
    std::uint64_t serial;
    std::uint32_t width, height;
    const std::uint32_t* texels;
  };
  std::vector<NewPicture> arriving;
  for (std::uint32_t i = 0; i < pictureCount; ++i) {
    const std::uint32_t* p = in.take(kPictureHeaderWords);
    if (!p || p[2] == 0 || p[3] == 0 || p[2] > kLargestSide || p[3] > kLargestSide) return false;
    // Both sides are at most kLargestSide here, so the product is at most 2^28. texels points into
    // the caller's words and is copied only after the checks.
    const std::uint32_t* texels = in.take(static_cast<std::size_t>(p[2]) * p[3]);
    if (!texels) return false;
    arriving.push_back(NewPicture{joined(p[0], p[1]), p[2], p[3], texels});
  }
  auto isArriving = [&arriving](std::uint64_t serial) {
    for (const NewPicture& p : arriving) {
      if (p.serial == serial) return true;
    }
    return false;
  };

  const std::uint32_t* commandWords = in.take(static_cast<std::size_t>(commandCount) * kCommandWords);
  const std::uint32_t* cornerWords = in.take(static_cast<std::size_t>(cornerCount) * kCornerWords);
  const std::uint32_t* indexWords = in.take(indexCount);
  const std::uint32_t* damageWords = in.take(static_cast<std::size_t>(damageCount) * kRectWords);
  // Leftover words are refused like missing ones, since the counts then do not match the message's
  // length.
  if (!commandWords || !cornerWords || !indexWords || !damageWords || !in.done()) return false;

  frame.clear();
  frame.corners.resize(cornerCount);
  // A Corner is plain numbers (its members only have defaults): copied as bytes.
  if (cornerCount) std::memcpy(static_cast<void*>(frame.corners.data()), cornerWords, cornerCount * sizeof(Corner));
  for (const Corner& c : frame.corners) {
    const float values[] = {c.x, c.y, c.u, c.v};
    if (!finite(values, 4)) return false;
  }
  frame.indices.assign(indexWords, indexWords + indexCount);
  for (std::uint32_t i = 0; i < commandCount; ++i) {
    const std::uint32_t* w = commandWords + static_cast<std::size_t>(i) * kCommandWords;
    DrawCommand command;
    command.textureSerial = joined(w[0], w[1]);
    if (w[2] > static_cast<std::uint32_t>(Blend::Premultiplied)) return false;
    command.blend = static_cast<Blend>(w[2]);
    command.isRectangle = w[3] != 0;
    float r[8];
    for (int k = 0; k < 8; ++k) r[k] = floatOf(w[4 + k]);
    if (!finite(r, 8)) return false;
    std::uint32_t colour = w[12];
    command.rectangle = Rectangle{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7],
                                  static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour >> 8),
                                  static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 24)};
    command.firstCorner = w[13];
    command.cornerCount = w[14];
    command.firstIndex = w[15];
    command.indexCount = w[16];
    command.bounds = rectAt(w + 17);
    // Subtracting instead of adding keeps a large count from wrapping past the limit. With 10
    // corners, a first of 8 allows a count of 2, and a first of 10 only 0.
    if (command.firstCorner > cornerCount || command.cornerCount > cornerCount - command.firstCorner) return false;
    if (command.firstIndex > indexCount || command.indexCount > indexCount - command.firstIndex) return false;
    if (command.indexCount % 3 != 0) return false;
    for (std::uint32_t k = 0; k < command.indexCount; ++k) {
      // Held against the command's own corner count, not the frame's: 4 corners allow 0 to 3. As
      // unsigned, a negative index is large and fails too.
      if (static_cast<std::uint32_t>(frame.indices[command.firstIndex + k]) >= command.cornerCount) return false;
    }
    // This message's pictures are not in held yet, so they are looked up in arriving. The
    // held.at() below relies on this check.
    if (command.textureSerial != 0 && !held.count(command.textureSerial) && !isArriving(command.textureSerial)) {
      return false;
    }
    frame.commands.push_back(command);
  }
  damage.clear();
  for (std::uint32_t i = 0; i < damageCount; ++i) {
    PixelRect r = rectAt(damageWords + static_cast<std::size_t>(i) * kRectWords);
    // In a frame 100 wide, x 90 leaves room for a width of 10, and x 120 leaves -20, so nothing
    // fits.
    if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.width > static_cast<int>(width) - r.x ||
        r.height > static_cast<int>(height) - r.y) {
      return false;
    }
    damage.push_back(r);
  }

  // Trusted from here on.
  ++messages;
  for (const NewPicture& p : arriving) {
    HeldPicture& entry = held[p.serial];
    entry.picture = Picture{};
    entry.picture.premultiplied.assign(p.texels, p.texels + static_cast<std::size_t>(p.width) * p.height);
    entry.picture.width = static_cast<int>(p.width);
    entry.picture.height = static_cast<int>(p.height);
    entry.lastUse = messages;
  }
  pictures.clear();
  for (const DrawCommand& command : frame.commands) {
    if (command.textureSerial == 0) {
      pictures.push_back(nullptr);
      continue;
    }
    HeldPicture& entry = held.at(command.textureSerial);
    entry.lastUse = messages;
    pictures.push_back(&entry.picture);
  }
  std::size_t area = static_cast<std::size_t>(width) * height;
  // A new size discards the painted image, and pixels outside the damage keep the fill value. At
  // the same size the earlier image stays and the damage is painted over it.
  if (pixels.width != static_cast<int>(width) || pixels.height != static_cast<int>(height)) {
    frameWords.assign(area, 0xff000000u);
    pixels = PixelTarget{frameWords.data(), static_cast<int>(width), static_cast<int>(height), static_cast<int>(width)};
  }
  PaintableFrame paintable{&frame, pictures.data(), picture};
  for (const PixelRect& r : damage) paintRegion(pixels, paintable, r);
  // Comes after painting, which uses pointers into held. The writer applies the same rule to its
  // own table, so both drop a picture at the same message.
  forgetUnused(held, messages, [](const HeldPicture& p) { return p.lastUse; });
  return true;
}

}  // namespace engine::raster
