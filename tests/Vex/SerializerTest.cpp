/*
 * Pins the binary stream format byte by byte and checks how loading copes with damaged input. A
 * stream is a 4-byte little-endian version followed by content, and the same Serialize functions
 * run in both directions, so the order of their calls is the format. The tests save into a
 * LocationMemory, compare the bytes as hex, then load them back through a second serializer.
 * Hand-built streams cover the failures: a loader turns invalid and stays so, and the caller
 * checks IsValid at the end. The last tests cover class ids and the assertions that end the
 * process.
 */
#include <Vex/Location.h>
#include <Vex/Serializer.h>

#include "support/Bytes.h"
#include "support/ChildProcess.h"
#include "support/UserData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Vex;
using VexTest::Bytes;

namespace {

// Appends the characters of the text without a terminating zero, so a stream can end in the middle
// of a string.
Array<uchar> Concat(const Array<uchar>& a, const std::string& text) {
  Array<uchar> out(a.size + static_cast<uint>(text.size()));
  std::copy(a.begin(), a.end(), out.data);
  std::memcpy(out.data + a.size, text.data(), text.size());
  return out;
}

std::string Hex(const uchar* bytes, uint count) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (uint i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// Everything a saver wrote to its location (the whole buffer, slack included).
Array<uchar> Save(int version, const std::function<void(Serializer&)>& body) {
  // The location outlives the saver. The inner block destroys the saver before the data is read,
  // so that whatever it writes out at its end is included.
  LocationMemory out;
  {
    AutoPtr<Serializer> saver(CreateSaver(out, version));
    body(*saver);
  }
  return out.data;
}

// The content bytes after the 4-byte version, as hex, checking that the
// slack up to the buffer's size is zero.
std::string Content(const Array<uchar>& stream, uint contentSize) {
  EXPECT_GE(stream.size, 4 + contentSize);
  // A nonzero byte here means the content is longer than the test believes, which the hex
  // comparison alone would miss.
  for (uint i = 4 + contentSize; i < stream.size; ++i) EXPECT_EQ(stream[i], 0) << "slack byte " << i;
  return Hex(stream.data + 4, contentSize);
}

AutoPtr<Serializer> Loader(const Array<uchar>& stream, LocationMemory& location) {
  // The location belongs to the caller, which keeps it alive beside the returned loader.
  location.data = stream;
  return AutoPtr<Serializer>(CreateLoader(location));
}

// A small record with a field of every kind.
struct Record {
  uint count = 0;
  std::string name;
  int number = 0;
  float ratio = 0;
  bool flag = false;
  std::vector<uint> values;
};

// Called for saving and loading alike, so reordering these lines changes the stream. The uint
// fields take the compact form of 1, 3 or 5 bytes, while the int takes 4 bytes whatever its value.
void Serialize(Record& record, Serializer& serializer) {
  Serialize(record.count, serializer);
  Serialize(record.name, serializer);
  Serialize(record.number, serializer);
  Serialize(record.ratio, serializer);
  Serialize(record.flag, serializer);
  Serialize(record.values, serializer);
}

// The numbers are picked to hit each compact length: 1 takes one byte, 300 three and 70000 five.
Record SampleRecord() {
  Record record;
  record.count = 70000;
  record.name = "veldra";
  record.number = -2;
  record.ratio = 1.5f;
  record.flag = true;
  record.values = {1, 300, 70000};
  return record;
}

TEST(SerializerCompactForm, SavesTheShortestForm) {
  struct Case {
    uint value;
    const char* bytes;
  };
  // Values up to 253 are their own byte. FE announces two bytes and FF four, so 254 and 255 can't
  // stand alone and move to the three-byte form. 65535 is the last value that fits there.
  const Case cases[] = {{0, "00"},
                        {253, "FD"},
                        {254, "FE FE 00"},
                        {255, "FE FF 00"},
                        {65535, "FE FF FF"},
                        {65536, "FF 00 00 01 00"},
                        {0xFFFFFFFFu, "FF FF FF FF FF"}};
  for (const Case& c : cases) {
    uint value = c.value;
    const Array<uchar> stream = Save(0, [&](Serializer& s) { Serialize(value, s); });
    // Two digits per byte and a space between: "FE FE 00" has 8 characters, and (8 + 1) / 3 is 3
    // bytes.
    const uint length = static_cast<uint>((std::strlen(c.bytes) + 1) / 3);
    EXPECT_EQ(Content(stream, length), c.bytes) << c.value;

    LocationMemory in;
    AutoPtr<Serializer> loader = Loader(stream, in);
    uint loaded = 0;
    Serialize(loaded, *loader);
    EXPECT_EQ(loaded, c.value);
    EXPECT_TRUE(loader->IsValid());
  }
}

// Only the saver insists on the shortest form. In the last stream FF is the marker and the FE
// after it is plain data, the low byte of 254.
TEST(SerializerCompactForm, LoadsLongerFormsThanNeeded) {
  struct Case {
    Array<uchar> stream;
    uint value;
  };
  const Case cases[] = {{Bytes({0, 0, 0, 0, 0xFE, 0x05, 0x00}), 5},
                        {Bytes({0, 0, 0, 0, 0xFF, 0x05, 0, 0, 0}), 5},
                        {Bytes({0, 0, 0, 0, 0xFF, 0xFE, 0, 0, 0}), 254}};
  for (const Case& c : cases) {
    LocationMemory in;
    AutoPtr<Serializer> loader = Loader(c.stream, in);
    uint value = 0;
    Serialize(value, *loader);
    EXPECT_EQ(value, c.value);
    EXPECT_TRUE(loader->IsValid());
  }
}

TEST(SerializerValues, PlainValuesPassAsLittleEndianBytes) {
  enum Colour { kRed, kGreen, kBlue };
  int number = -2;
  float one = 1.0f;
  bool yes = true, no = false;
  uchar byte = 0xAB;
  Colour colour = kBlue;
  std::string empty, text = "ab";
  const Array<uchar> stream = Save(0, [&](Serializer& s) {
    Serialize(number, s);
    Serialize(one, s);
    Serialize(yes, s);
    Serialize(no, s);
    Serialize(byte, s);
    Serialize(colour, s);
    Serialize(empty, s);
    Serialize(text, s);
  });
  // In order: -2, 1.0f, the two bools, 0xAB, the enum as four bytes, the empty string as a lone
  // zero length, then length 2 and "ab". That is 4 + 4 + 1 + 1 + 1 + 4 + 1 + 3 = 19 bytes.
  EXPECT_EQ(Content(stream, 19), "FE FF FF FF 00 00 80 3F 01 00 AB 02 00 00 00 00 02 61 62");

  LocationMemory in;
  AutoPtr<Serializer> loader = Loader(stream, in);
  // Each target starts with a value other than the expected one, so a read that did nothing would
  // show.
  int number2 = 0;
  float one2 = 0;
  bool yes2 = false, no2 = true;
  uchar byte2 = 0;
  Colour colour2 = kRed;
  std::string empty2 = "x", text2;
  Serialize(number2, *loader);
  Serialize(one2, *loader);
  Serialize(yes2, *loader);
  Serialize(no2, *loader);
  Serialize(byte2, *loader);
  Serialize(colour2, *loader);
  Serialize(empty2, *loader);
  Serialize(text2, *loader);
  EXPECT_TRUE(loader->IsValid());
  EXPECT_EQ(number2, -2);
  EXPECT_EQ(one2, 1.0f);
  EXPECT_TRUE(yes2);
  EXPECT_FALSE(no2);
  EXPECT_EQ(byte2, 0xAB);
  EXPECT_EQ(colour2, kBlue);
  EXPECT_EQ(empty2, "");
  EXPECT_EQ(text2, "ab");
}

TEST(SerializerValues, SequencesPassAsCountAndElements) {
  std::vector<int> numbers = {1, -1};
  // The elements of a vector<bool> are proxies that can't bind to a bool reference, so this type
  // can't go through the element-by-element path of the others.
  std::vector<bool> flags = {true, false, true};
  std::vector<std::string> words = {"a", ""};
  Array<uchar> bytes = Bytes({9, 8, 7});
  std::vector<int> none;
  const Array<uchar> stream = Save(0, [&](Serializer& s) {
    Serialize(numbers, s);
    Serialize(flags, s);
    Serialize(words, s);
    Serialize(bytes, s);
    Serialize(none, s);
  });
  // Each sequence opens with its compact count. Ints follow as four bytes each, bools and uchars
  // as one, strings with a length of their own; an empty vector is just the 00.
  EXPECT_EQ(Content(stream, 22), "02 01 00 00 00 FF FF FF FF 03 01 00 01 02 01 61 00 03 09 08 07 00");

  LocationMemory in;
  AutoPtr<Serializer> loader = Loader(stream, in);
  // Loading must replace what is there, not append to it: three fives become the two stored
  // numbers, and the 3 in none2 has to vanish.
  std::vector<int> numbers2 = {5, 5, 5};
  std::vector<bool> flags2;
  std::vector<std::string> words2;
  Array<uchar> bytes2 = Bytes({1});
  std::vector<int> none2 = {3};
  Serialize(numbers2, *loader);
  Serialize(flags2, *loader);
  Serialize(words2, *loader);
  Serialize(bytes2, *loader);
  Serialize(none2, *loader);
  EXPECT_TRUE(loader->IsValid());
  EXPECT_EQ(numbers2, numbers);
  EXPECT_EQ(flags2, flags);
  EXPECT_EQ(words2, words);
  EXPECT_EQ(bytes2, bytes);
  EXPECT_TRUE(none2.empty());
}

TEST(SerializerSaver, AnEmptyStreamIsSixteenBytes) {
  const Array<uchar> stream = Save(7, [](Serializer&) {});
  ASSERT_EQ(stream.size, 16u);
  EXPECT_EQ(Hex(stream.data, 16), "07 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

// The 4 version bytes count towards the size. With 11 content bytes 15 are used and 16 suffice,
// but 12 fill all 16 and force a doubling to 32. At least one zero byte therefore follows the
// content.
TEST(SerializerSaver, GrowsByDoublingAndStaysAboveTheContent) {
  struct Case {
    uint content;
    uint capacity;
  };
  const Case cases[] = {{11, 16}, {12, 32}, {27, 32}, {28, 64}, {3025976, 4194304}};
  for (const Case& c : cases) {
    std::vector<uchar> content(c.content, 0x5A);
    const Array<uchar> stream = Save(-1, [&](Serializer& s) {
      for (uchar& byte : content) Serialize(byte, s);
    });
    EXPECT_EQ(stream.size, c.capacity) << c.content;
    ASSERT_GE(stream.size, 4 + c.content);
    // Version -1 is stored as a plain four-byte int, not in the compact form.
    EXPECT_EQ(Hex(stream.data, 4), "FF FF FF FF");
    EXPECT_EQ(stream[4 + c.content - 1], 0x5A);
    EXPECT_EQ(stream[4 + c.content], 0);
  }
}

// Compares whole buffers, slack included, for two objects at different addresses. Neither an
// address nor uninitialised memory may leak into the stream.
TEST(SerializerSaver, EqualObjectsGiveEqualFiles) {
  Record a = SampleRecord(), b = SampleRecord();
  EXPECT_EQ(Save(3, [&](Serializer& s) { Serialize(a, s); }), Save(3, [&](Serializer& s) { Serialize(b, s); }));
}

struct Node {
  int value = 0;
  Node* next = nullptr;
};

// Saving next goes through the pointer form of Serialize, which calls back here for an object not
// yet seen. A chain thus recurses once per node.
void Serialize(Node& node, Serializer& serializer) {
  Serialize(node.value, serializer);
  Serialize(node.next, serializer);
}

// Gives the loader a fresh object to fill. The pointer argument only selects the overload by type
// and is not read; the loaded node then belongs to whoever receives the pointer, and the tests
// delete it.
Node* CreateNew(Node*, Serializer&) { return new Node(); }

TEST(SerializerPointers, ASharedObjectIsStoredOnceAndLoadsShared) {
  Node shared;
  shared.value = 42;
  Node* first = &shared;
  Node* second = &shared;
  Node* none = nullptr;
  const Array<uchar> stream = Save(0, [&](Serializer& s) {
    Serialize(first, s);
    Serialize(second, s);
    Serialize(none, s);
  });
  // Id 1 means null and objects are numbered from 2. The first pointer carries id and body, the
  // second only the id. The content ends with the eighth byte, and the final 00 is the first byte
  // of slack.
  EXPECT_EQ(Content(stream, 9), "02 2A 00 00 00 01 02 01 00");  // id, body (value, null next), id, null

  LocationMemory in;
  AutoPtr<Serializer> loader = Loader(stream, in);
  Node* a = nullptr;
  Node* b = nullptr;
  // Starts out non-null, so that loading a null pointer is seen to overwrite it.
  Node* c = &shared;
  Serialize(a, *loader);
  Serialize(b, *loader);
  Serialize(c, *loader);
  EXPECT_TRUE(loader->IsValid());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->value, 42);
  EXPECT_EQ(a->next, nullptr);
  EXPECT_EQ(c, nullptr);
  // One delete for both, since a and b are the same object.
  delete a;
}

// The object has to be known under its id before its body is processed. Otherwise saving would
// recurse without end, and loading would meet an id it can't resolve. Here the closing 02 is the
// node's pointer to itself.
TEST(SerializerPointers, ABodyMayReferBackToItsOwner) {
  Node loop;
  loop.value = 1;
  loop.next = &loop;
  Node* pointer = &loop;
  const Array<uchar> stream = Save(0, [&](Serializer& s) { Serialize(pointer, s); });
  EXPECT_EQ(Content(stream, 6), "02 01 00 00 00 02");

  LocationMemory in;
  AutoPtr<Serializer> loader = Loader(stream, in);
  Node* loaded = nullptr;
  Serialize(loaded, *loader);
  EXPECT_TRUE(loader->IsValid());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->next, loaded);
  delete loaded;
}

// A polymorphic object has its class id between the object id and its fields. In the first case 02
// is the object, 00 the class and 0C the length of the 12-character path.
TEST(SerializerPointers, LocationsCarryTheirClassIdAndField) {
  struct Case {
    Location* location;
    std::string content;
  };
  const Case cases[] = {
      {new LocationFile("data/abc.bin"), "02 00 0C 64 61 74 61 2F 61 62 63 2E 62 69 6E"},
      {new LocationMemory(Bytes({7, 8})), "02 01 02 07 08"},
      {new LocationResource("fonts/a"), "02 02 07 66 6F 6E 74 73 2F 61"},
  };
  for (const Case& c : cases) {
    // Takes ownership of the raw pointer in the case table. The owning pointer is stored the same
    // way as a plain one.
    AutoPtr<Location> location(c.location);
    const Array<uchar> stream = Save(0, [&](Serializer& s) { Serialize(location, s); });
    EXPECT_EQ(Content(stream, static_cast<uint>((c.content.size() + 1) / 3)), c.content);

    LocationMemory in;
    AutoPtr<Serializer> loader = Loader(stream, in);
    AutoPtr<Location> loaded;
    Serialize(loaded, *loader);
    EXPECT_TRUE(loader->IsValid());
    ASSERT_TRUE(loaded.Get());
    EXPECT_EQ(loaded->GetSerializationID(), location->GetSerializationID());
    EXPECT_EQ(loaded->ToString(), location->ToString());
  }
}

// One byte short of a version. The loader is still returned and still reports its direction, so
// callers have to ask IsValid instead of testing for null.
TEST(SerializerLoader, ThreeBytesMakeAnInvalidLoader) {
  LocationMemory in(Bytes({1, 0, 0}));
  AutoPtr<Serializer> loader(CreateLoader(in));
  EXPECT_FALSE(loader->IsValid());
  EXPECT_TRUE(loader->IsLoading());
  EXPECT_FALSE(loader->IsSaving());

  Record record;
  EXPECT_FALSE(LoadObject(record, in, 0));
}

TEST(SerializerLoader, AnUnreadableLocationMakesAnInvalidLoader) {
  LocationFile missing("/nonexistent/folder/stream.bin");
  AutoPtr<Serializer> loader(CreateLoader(missing));
  EXPECT_FALSE(loader->IsValid());
  Record record = SampleRecord();
  EXPECT_FALSE(LoadObject(record, missing, 0));
  // Failing at the loader stage leaves the record as the caller had it.
  EXPECT_EQ(record.name, "veldra");
}

// The int needs 4 bytes and only 2 are left, so nothing is consumed and the target keeps 77. The
// next read starts at the same place and gets 0x11.
TEST(SerializerLoader, AReadPastTheEndFailsButLaterReadsThatFitSucceed) {
  LocationMemory in(Bytes({0, 0, 0, 0, 0x11, 0x22}));
  AutoPtr<Serializer> loader(CreateLoader(in));
  int wide = 77;
  Serialize(wide, *loader);
  EXPECT_FALSE(loader->IsValid());
  EXPECT_EQ(wide, 77);
  uchar byte = 0;
  Serialize(byte, *loader);
  EXPECT_EQ(byte, 0x11);
}

TEST(SerializerLoadObject, RoundTripsAndHonoursTheMinimumVersion) {
  Record record = SampleRecord();
  LocationMemory place;
  SaveObject(record, place, 1);

  Record loaded;
  EXPECT_TRUE(LoadObject(loaded, place, 1));
  EXPECT_EQ(loaded.count, record.count);
  EXPECT_EQ(loaded.name, record.name);
  EXPECT_EQ(loaded.number, record.number);
  EXPECT_EQ(loaded.ratio, record.ratio);
  EXPECT_EQ(loaded.flag, record.flag);
  EXPECT_EQ(loaded.values, record.values);

  // The stream carries version 1, so a minimum of 2 is refused before any field is read. The
  // record keeps its own name and zero count.
  Record untouched;
  untouched.name = "kept";
  EXPECT_FALSE(LoadObject(untouched, place, 2));
  EXPECT_EQ(untouched.name, "kept");
  EXPECT_EQ(untouched.count, 0u);
}

TEST(SerializerLoadObject, EveryTruncationFails) {
  Record record = SampleRecord();
  const Array<uchar> full = Save(0, [&](Serializer& s) { Serialize(record, s); });
  // Field by field: count 70000, the name with its length, number, ratio, flag, the length of
  // values, then 1, 300 and 70000. That makes 31 bytes, 35 with the version, so the saver's buffer
  // has grown past 32 to 64.
  const uint content = 5 + 7 + 4 + 4 + 1 + 1 + 1 + 3 + 5;
  ASSERT_EQ(full.size, 64u);
  // Sizes 0 to 3 fail at the version, the rest somewhere in the fields. 35 bytes are enough, which
  // shows that the slack isn't needed for loading.
  for (uint size = 0; size < 4 + content; ++size) {
    LocationMemory cut(Array<uchar>(full.data, size));
    Record loaded;
    EXPECT_FALSE(LoadObject(loaded, cut, 0)) << size;
  }
  LocationMemory whole(Array<uchar>(full.data, 4 + content));
  Record loaded;
  EXPECT_TRUE(LoadObject(loaded, whole, 0));
  EXPECT_EQ(loaded.values, record.values);
}

// Each stream has a complete version, so the loader starts valid and the damage is met inside the
// load function. That function checks what the target holds after the failure; the loop at the end
// checks that the stream was reported invalid.
TEST(SerializerCorruptStream, EndsInvalidWithoutCrashingOrAllocating) {
  struct Case {
    const char* what;
    Array<uchar> stream;
    std::function<void(Serializer&)> load;
  };
  const Array<uchar> v0 = Bytes({0, 0, 0, 0});
  const Case cases[] = {
      {"vector count beyond the input", Concat(Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), "abc"),
       [](Serializer& s) {
         // The count is 0x7FFFFFFF with 3 bytes left. Each string takes at least its length byte,
         // so the count is impossible and the vector must not be sized to it.
         std::vector<std::string> words;
         Serialize(words, s);
         EXPECT_TRUE(words.empty());
       }},
      {"int vector needing more bytes than left", Bytes({0, 0, 0, 0, 3, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0}),
       [](Serializer& s) {
         // Three ints need 12 bytes and 10 are left. Although the first two would fit, none is
         // kept.
         std::vector<int> numbers;
         Serialize(numbers, s);
         EXPECT_TRUE(numbers.empty());
       }},
      {"byte array count beyond the input", Bytes({0, 0, 0, 0, 0xFF, 0, 0, 0, 0x40, 1, 2}),
       [](Serializer& s) {
         // The count is 0x40000000 against 2 bytes. The old element 5 is dropped too: a failed
         // load leaves an empty array, not the previous contents.
         Array<uchar> bytes = Bytes({5});
         Serialize(bytes, s);
         EXPECT_EQ(bytes.size, 0u);
       }},
      {"string past the end comes back as blanks", Concat(Bytes({0, 0, 0, 0, 5}), "ab"),
       [](Serializer& s) {
         // The string is already sized to its length of 5 when the read of its bytes fails, and
         // the 2 bytes present are not copied.
         std::string text;
         Serialize(text, s);
         EXPECT_EQ(text, "     ");
       }},
      {"strings past the end of an invalid stream come back empty",
       Bytes({0, 0, 0, 0, 3, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}),
       [](Serializer& s) {
         // The failed reads do not advance: each later length fits, its bytes do not.
         std::vector<std::string> words;
         // Nine bytes remain for three strings, so the count itself passes. The first length,
         // 65535, is read while the stream is still valid and yields that many blanks. Once that
         // read has failed, the other two lengths no longer cause a string to be filled.
         Serialize(words, s);
         ASSERT_EQ(words.size(), 3u);
         EXPECT_EQ(words[0], std::string(65535, ' '));
         EXPECT_EQ(words[1], "");
         EXPECT_EQ(words[2], "");
       }},
      {"string length far beyond the input", Concat(Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), "ab"),
       [](Serializer& s) {
         // Unlike the short overrun above, a length of 0xFFFFFFFF must not lead to an allocation,
         // so the text is emptied.
         std::string text = "x";
         Serialize(text, s);
         EXPECT_EQ(text, "");
       }},
      {"compact value cut short", Bytes({0, 0, 0, 0, 0xFF, 1, 2}),
       [](Serializer& s) {
         // FF promises four bytes and two follow. The value is assigned only after a complete
         // read, so it stays 9.
         uint value = 9;
         Serialize(value, s);
         EXPECT_EQ(value, 9u);
       }},
      {"class id nobody registered", Bytes({0, 0, 0, 0, 2, 0x63, 0}),
       [](Serializer& s) {
         // 0x63 is 99, and locations are registered as 0, 1 and 2. With no class to create, the
         // owner stays empty.
         AutoPtr<Location> location;
         Serialize(location, s);
         EXPECT_EQ(location.Get(), nullptr);
       }},
      {"class id cut off", Bytes({0, 0, 0, 0, 2}),
       [](Serializer& s) {
         // The new object's id is read but the stream ends before its class, so there is nothing
         // to construct.
         Location* location = nullptr;
         Serialize(location, s);
         EXPECT_EQ(location, nullptr);
       }},
      {"object id zero", Bytes({0, 0, 0, 0, 0}),
       [](Serializer& s) {
         // Zero is neither null, which is 1, nor an object, as those begin at 2.
         Node* node = nullptr;
         Serialize(node, s);
         EXPECT_EQ(node, nullptr);
       }},
      {"back reference to an object of another type",
       Bytes({0, 0, 0, 0, 2, 1, 1, 0x41, /* a Node pointer to id 2 */ 2}),
       [](Serializer& s) {
         // The first five bytes after the version hold a LocationMemory with the single byte 0x41
         // as object 2. The Node pointer then names the same id. Handing it out would let a
         // Location be used as a Node, so the type is checked and the pointer stays null.
         AutoPtr<Location> location;
         Serialize(location, s);
         EXPECT_TRUE(location.Get());
         Node* node = nullptr;
         Serialize(node, s);
         EXPECT_EQ(node, nullptr);
       }},
      {"one object handed to two owners", Bytes({0, 0, 0, 0, 2, 1, 1, 0x41, 2}),
       [](Serializer& s) {
         // A back reference is fine for plain pointers, but two AutoPtrs holding one object would
         // both delete it. The first keeps it and the second is left empty.
         AutoPtr<Location> first, second;
         Serialize(first, s);
         Serialize(second, s);
         EXPECT_TRUE(first.Get());
         EXPECT_EQ(second.Get(), nullptr);
       }},
      {"one object twice in a list of owners", Bytes({0, 0, 0, 0, 2, 2, 1, 1, 0x41, 2}),
       [](Serializer& s) {
         std::vector<Location*> owned;
         // SerializeOwned treats the raw pointers as owners, so the repeated id becomes null. The
         // plain vector form, used for the shapes further down, lets entries share an object.
         SerializeOwned(owned, s);
         ASSERT_EQ(owned.size(), 2u);
         EXPECT_NE(owned[0], nullptr);
         EXPECT_EQ(owned[1], nullptr);
         for (Location* location : owned) delete location;
       }},
  };
  for (const Case& c : cases) {
    LocationMemory in(c.stream);
    AutoPtr<Serializer> loader(CreateLoader(in));
    // Guards the premise: if the loader were invalid from the start, the check after the load
    // would pass for the wrong reason.
    ASSERT_TRUE(loader->IsValid()) << c.what;
    c.load(*loader);
    EXPECT_FALSE(loader->IsValid()) << c.what;
  }
}

TEST(SerializerCorruptStream, DeepNestingIsRefusedBeforeTheStackRunsOut) {
  // A chain of new nodes, each pointing to the next: id, value, next, ...
  const uint depth = 100000;
  // Nine bytes per node: the FF marker, a four-byte id and a four-byte value. The next pointer is
  // the following node's own record, so only the last one needs an extra byte.
  Array<uchar> stream(4 + depth * 9 + 1);
  for (uint i = 0; i < depth; ++i) {
    uchar* at = stream.data + 4 + i * 9;
    at[0] = 0xFF;
    // Ids have to rise by one from 2 for each to count as a new object. They are written low byte
    // first, always in the long form, which keeps the records equally wide: i = 254 gives 256,
    // stored as 00 01 00 00.
    const uint id = i + 2;
    for (int b = 0; b < 4; ++b) at[1 + b] = static_cast<uchar>(id >> (8 * b));
  }
  stream[stream.size - 1] = 1;
  LocationMemory in(stream);
  AutoPtr<Serializer> loader(CreateLoader(in));
  Node* head = nullptr;
  Serialize(head, *loader);
  EXPECT_FALSE(loader->IsValid());
  // The nodes created before the refusal are still linked from head and belong to the test. A loop
  // frees them without recursion, which suits a chain of unknown length.
  while (head) {
    Node* next = head->next;
    delete head;
    head = next;
  }
}

TEST(SerializerCorruptStream, AShortChainOfObjectsLoads) {
  Node c, b, a;
  a.value = 1;
  a.next = &b;
  b.value = 2;
  b.next = &c;
  c.value = 3;
  Node* head = &a;
  LocationMemory place;
  SaveObject(head, place, 0);
  Node* loaded = nullptr;
  EXPECT_TRUE(LoadObject(loaded, place, 0));
  int sum = 0;
  while (loaded) {
    // Builds a decimal number from the values, so 123 proves both the values and their order.
    // Losing or swapping a node gives another number.
    sum = sum * 10 + loaded->value;
    Node* next = loaded->next;
    delete loaded;
    loaded = next;
  }
  EXPECT_EQ(sum, 123);
}

// A base of the tests' own, registered out of order and with gaps.
class Shape : public RegisteredBase<Shape> {
public:
  // Loaded shapes are deleted through a Shape pointer, which needs a virtual destructor.
  virtual ~Shape() = default;
  virtual uint GetSerializationID() const = 0;
  // Handles only the fields of the class itself. The object id and class id around them come from
  // the pointer form of Serialize.
  virtual void OnSerialize(Serializer& serializer) = 0;
};

class Square : public Shape {
public:
  int side = 0;
  // Supplies the GetSerializationID that Shape leaves pure; without it the class would stay
  // abstract and could not be created.
  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override { Serialize(side, serializer); }
};

class Circle : public Shape {
public:
  float radius = 0;
  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Serializer& serializer) override { Serialize(radius, serializer); }
};

// Ids belong to a base, not to the whole program: Square is 1 here while LocationMemory is 1 among
// the locations. Since they are stored in streams, changing one makes older streams load as
// another class or fail.
VEX_REGISTER_CLASS(Shape, Circle, 3);
VEX_REGISTER_CLASS(Shape, Square, 1);

TEST(ClassRegistry, IdsAreTheOnesEachClassNames) {
  EXPECT_EQ(LocationFile().GetSerializationID(), 0u);
  EXPECT_EQ(LocationMemory().GetSerializationID(), 1u);
  EXPECT_EQ(LocationResource().GetSerializationID(), 2u);
  // Indexed by class id, so the order has to follow the registered ids.
  const char* const kinds[] = {"[File: ]", "[Memory]", "[Resource: ]"};
  for (uint id = 0; id < 3; ++id) {
    AutoPtr<Location> made(Location::CreateClass(id));
    ASSERT_TRUE(made.Get());
    EXPECT_EQ(made->GetSerializationID(), id);
    EXPECT_EQ(made->ToString(), kinds[id]);
  }
  EXPECT_EQ(Location::CreateClass(3), nullptr);

  EXPECT_EQ(Square().GetSerializationID(), 1u);
  EXPECT_EQ(Circle().GetSerializationID(), 3u);
  // The gaps at 0 and 2 must give null, as an id beyond the last one does.
  EXPECT_EQ(Shape::CreateClass(0), nullptr);
  EXPECT_EQ(Shape::CreateClass(2), nullptr);
  AutoPtr<Shape> circle(Shape::CreateClass(3));
  EXPECT_NE(dynamic_cast<Circle*>(circle.Get()), nullptr);
}

TEST(ClassRegistry, APolymorphicPointerRoundTrips) {
  Square square;
  square.side = 9;
  Circle circle;
  circle.radius = 2.0f;
  std::vector<Shape*> shapes = {&square, &circle, &square};
  const Array<uchar> stream = Save(0, [&](Serializer& s) { Serialize(shapes, s); });
  // Count 3, then Square as object 2 of class 1 with side 9, then Circle as object 3 of class 3
  // with the bytes of 2.0f. The repeated square is only its id, 02.
  EXPECT_EQ(Content(stream, 14), "03 02 01 09 00 00 00 03 03 00 00 00 40 02");

  std::vector<Shape*> loaded;
  LocationMemory in;
  AutoPtr<Serializer> loader = Loader(stream, in);
  Serialize(loaded, *loader);
  EXPECT_TRUE(loader->IsValid());
  ASSERT_EQ(loaded.size(), 3u);
  ASSERT_NE(dynamic_cast<Square*>(loaded[0]), nullptr);
  EXPECT_EQ(dynamic_cast<Square*>(loaded[0])->side, 9);
  ASSERT_NE(dynamic_cast<Circle*>(loaded[1]), nullptr);
  EXPECT_EQ(dynamic_cast<Circle*>(loaded[1])->radius, 2.0f);
  EXPECT_EQ(loaded[2], loaded[0]);
  // Entries 0 and 2 are one object, so just two deletes. The saved shapes live on the stack and
  // are not owned by the vector.
  delete loaded[0];
  delete loaded[1];
}

// A failed assertion ends the process, so each case runs in a helper program and is judged by its
// exit status and the report it leaves. The expected position and statement must match the source
// exactly, so moving those assertions means updating this table.
TEST(SerializerAssertions, BrokenInvariantsEndTheProcess) {
  struct Case {
    const char* action;
    const char* file;
    const char* line;
    const char* statement;
  };
  const Case cases[] = {
      {"count-too-large", "src/engine/Vex/Serializer", "219", "!\">32-bit size_t?? What??\""},
      {"register-twice", "src/engine/Vex/ClassRegistry", "43",
       "!\"Two classes registered under one serialization id\""},
  };
  for (const Case& c : cases) {
    // A count beyond 32 bits cannot even be formed where size_t has 32 bits.
    if (sizeof(std::size_t) <= 4 && std::string(c.action) == "count-too-large") continue;
    // A fresh home for each case, so that the report read below can only come from this run.
    VexTest::SandboxHome home;
    VexTest::ChildResult run = VexTest::RunChild({VexTest::HelperPath("storage_probe"), c.action}, home.Options());
    EXPECT_EQ(run.status, 3) << c.action << run.out << run.err;
    const std::string report = VexTest::ReadFile(home.UserData() + "logAsserts.txt");
    EXPECT_NE(report.find(std::string(" Line : ") + c.line + "\n File : " + c.file + "\n Statement : " + c.statement),
              std::string::npos)
        << c.action << report;
  }
}

} // namespace
