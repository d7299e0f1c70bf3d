// Document files: the option word, the four encodings, the header, and what reading and writing
// do with files that are missing, short, corrupt or in the way.
#include "ParamTestSupport.h"
#include "ScratchFolder.h"
#include "SeriObjectPeer.h"

#include "SeriArray.h"
#include "SeriDocument.h"
#include "SeriInfo.h"
#include "SeriObject.h"
#include "SeriOption.h"
#include "algorithm/Base64.h"
#include "filesystem/Path.h"
#include "string/JsonArray.h"
#include "string/JsonObject.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The key under which a document's header sits beside the records in the written text.
const char kHeaderKey[] = "__SERIALIZE__INFORMATION__";

// Builds an option word from its fields and leaves the other bits zero. The encoding has four bits
// and the two indexes two bits each, so encoding 1 with key 1 gives 0x41.
SeriOption optionOf(unsigned encoding, unsigned aesIndex = 0, unsigned keyIndex = 0)
{
    SeriOption option;
    option.detail.encoding = encoding;
    option.detail.aesIndex = aesIndex;
    option.detail.keyIndex = keyIndex;
    return option;
}

// The eight bytes of the word with the lowest first, as they stand at the start of a file: 2 gives
// a byte 2 followed by seven zeros. Shifting makes the result independent of the byte order of the
// machine running the test.
std::string wordBytes(std::uint64_t word)
{
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
    return bytes;
}

// A document file as a writer of option 0 makes it: 8 zero bytes, then the base64 of the text.
std::string base64File(const std::string &json)
{
    return wordBytes(0) + utils::algorithm::base64::encode(json);
}

// A document holding {"rec":{"a":1,"s":"x"},"list":[1,2]}.
SeriDocument sampleDocument(const std::string &extension = "")
{
    // With an empty extension the first write fills it in from the path; tests that need a fixed
    // header pass one. The record and the list are moved into the document and are empty
    // afterwards.
    SeriDocument document(utils::JsonSave::instance, extension);
    SeriObject record(utils::JsonSave::instance);
    record.set("a", 1);
    record.set("s", std::string("x"));
    document.setSeriObject("rec", std::move(record));
    SeriArray list(utils::JsonSave::instance);
    list.add(1);
    list.add(2);
    document.setSeriArray("list", std::move(list));
    return document;
}

class SeriDocumentFile : public CapturedLogTest
{
protected:
    // gtest makes a new fixture object for each test, so each test also gets its own m_folder
    // object.
    ScratchFolder m_folder;
};

} // namespace

TEST_F(SeriDocumentFile, OptionZeroIsEightZeroBytesAndTheBase64OfTheCompactText)
{
    const std::string target = m_folder.file("p.json");
    ASSERT_EQ(sampleDocument().writeToFile(utils::path(target), SeriOption()), SdkError_Ok);
    const std::string bytes = ScratchFolder::read(target);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string(8, '\0'));
    // The text is compact and the header comes last, since the write adds it after the records.
    // Its extension ".json" is taken from the path, because the sample was made without one.
    EXPECT_EQ(utils::algorithm::base64::decode(bytes.substr(8)),
              R"({"rec":{"a":1,"s":"x"},"list":[1,2],)"
              R"("__SERIALIZE__INFORMATION__":{"ver":"2.0.4758","os":"Windows","arch":64,"extension":".json"}})");
    // The file is first written under the name with ".tmp" added and then renamed, so after a
    // success that name must be gone.
    EXPECT_FALSE(utils::path::isExist(target + ".tmp"));
}

TEST_F(SeriDocumentFile, EveryEncodingAndKeyReadsBack)
{
    const std::string target = m_folder.file("doc.bin");
    const SeriDocument document = sampleDocument(".bin");
    const std::string text = document.clone().stringfy();
    // Four encodings by four keys by four AES indexes, 64 files in all, each written over the one
    // before. Fields that an encoding does not use are varied too, as they must not disturb the
    // reading.
    for (unsigned encoding = 0; encoding < 4; ++encoding) {
        for (unsigned keyIndex = 0; keyIndex < 4; ++keyIndex) {
            for (unsigned aesIndex = 0; aesIndex < 4; ++aesIndex) {
                SCOPED_TRACE("encoding " + std::to_string(encoding) + " key " + std::to_string(keyIndex) + " aes " +
                             std::to_string(aesIndex));
                ASSERT_EQ(document.writeToFile(utils::path(target), optionOf(encoding, aesIndex, keyIndex)), SdkError_Ok);
                // The reader is told nothing about the option used: it finds encoding, key and
                // index in the file's first eight bytes.
                SeriDocument read(utils::JsonLoad::instance);
                ASSERT_EQ(read.readFromFile(utils::path(target)), SdkError_Ok);
                SeriDocument written = document.clone();
                EXPECT_EQ(read.stringfy(), written.stringfy());
                EXPECT_EQ(read.info()->extension, ".bin");
                int a = 0;
                SeriObject record(utils::JsonLoad::instance);
                ASSERT_EQ(read.getSeriObject("rec", record), SdkError_Ok);
                EXPECT_EQ(record.get("a", a), SdkError_Ok);
                EXPECT_EQ(a, 1);
            }
        }
    }
}

// The payload is not the text in the clear, and the key and AES variant of the option word are
// the ones used: another key, or another variant, gives other bytes.
TEST_F(SeriDocumentFile, KeyAndVariantChangeThePayload)
{
    const SeriDocument document = sampleDocument(".bin");
    // Writes the document and returns the file without its first eight bytes. Without that cut,
    // two options would differ by their option word alone and the comparisons below would prove
    // nothing about the payload.
    auto payload = [&](SeriOption option) {
        const std::string target = m_folder.file("payload.bin");
        EXPECT_EQ(document.writeToFile(utils::path(target), option), SdkError_Ok);
        return ScratchFolder::read(target).substr(8);
    };
    // The text as written, header included.
    const std::string xorPayload = payload(optionOf(1, 0, 0));
    const std::string plain = document.clone().stringfy();
    EXPECT_NE(xorPayload, plain);
    // Encoding 1 changes the bytes but not their number.
    EXPECT_EQ(payload(optionOf(1, 0, 0)).size(), plain.size());
    EXPECT_NE(payload(optionOf(1, 0, 0)), payload(optionOf(1, 0, 1)));
    // For encoding 3 the key and the AES index each matter: here the key alone changes, and in the
    // next two lines the index alone.
    EXPECT_NE(payload(optionOf(3, 0, 0)), payload(optionOf(3, 0, 3)));
    EXPECT_NE(payload(optionOf(3, 0, 0)), payload(optionOf(3, 2, 0)));
    EXPECT_NE(payload(optionOf(3, 0, 0)), payload(optionOf(3, 1, 0)));
    // Padded to the next multiple of 16.
    EXPECT_EQ(payload(optionOf(3, 2, 0)).size(), (plain.size() / 16 + 1) * 16);
    // Encodings 1 and 3 ignore the AES index and LZMA and base64 ignore the key.
    EXPECT_EQ(payload(optionOf(1, 0, 2)), payload(optionOf(1, 3, 2)));
    // Base64 output stays the same with both the index and the key changed.
    EXPECT_EQ(payload(optionOf(0, 0, 0)), payload(optionOf(0, 1, 3)));

    // The reader takes the key from the file's own option word.
    const std::string target = m_folder.file("patched.bin");
    ASSERT_EQ(document.writeToFile(utils::path(target), optionOf(1, 0, 0)), SdkError_Ok);
    std::string bytes = ScratchFolder::read(target);
    // Only the first byte is changed, from 0x01 to 0x41: still encoding 1, but now key 1, over a
    // payload made with key 0. The reader trusts the word, decodes with the wrong key and gets no
    // JSON, so the read fails.
    bytes[0] = static_cast<char>(optionOf(1, 0, 1).value);
    m_folder.write("patched.bin", bytes);
    SeriDocument read(utils::JsonLoad::instance);
    EXPECT_EQ(read.readFromFile(utils::path(target)), SdkError_ParseFailed);
}

TEST_F(SeriDocumentFile, HighBitsOfTheOptionWordAreWrittenAndIgnored)
{
    const std::string target = m_folder.file("high.json");
    SeriOption option = optionOf(2);
    // The pattern has a zero low byte, so or-ing it in leaves the three fields as optionOf set
    // them; the assert on the encoding confirms it before the write.
    option.value |= 0xFEDCBA9876543200ull;
    ASSERT_EQ(option.detail.encoding, 2u);
    ASSERT_EQ(sampleDocument().writeToFile(utils::path(target), option), SdkError_Ok);
    // The whole word is stored, not just its known fields, and the reader must choose encoding 2
    // in spite of the bits above.
    EXPECT_EQ(ScratchFolder::read(target).substr(0, 8), wordBytes(0xFEDCBA9876543202ull));
    SeriDocument read(utils::JsonLoad::instance);
    EXPECT_EQ(read.readFromFile(utils::path(target)), SdkError_Ok);
    EXPECT_TRUE(read.exist("rec"));
}

// The extension of an unnamed document is settled by its first write and then belongs to the
// document, whatever name later files have.
TEST_F(SeriDocumentFile, EmptyExtensionTakesThePathsOnceAndKeepsIt)
{
    boost::filesystem::create_directory(m_folder.file("dir"));
    SeriDocument document = sampleDocument();
    EXPECT_EQ(document.info()->extension, "");
    ASSERT_EQ(document.writeToFile(utils::path(m_folder.file("dir/a.JSON")), SeriOption()), SdkError_Ok);
    // The extension is stored in lower case, so ".JSON" in the path gives ".json" in the header.
    EXPECT_EQ(document.info()->extension, ".json");
    ASSERT_EQ(document.writeToFile(utils::path(m_folder.file("dir/b.dat")), SeriOption()), SdkError_Ok);
    SeriDocument read(utils::JsonLoad::instance);
    ASSERT_EQ(read.readFromFile(utils::path(m_folder.file("dir/b.dat"))), SdkError_Ok);
    // The file is called b.dat, but its header says ".json", kept from the first write. The read
    // takes it from the header, not from the path.
    EXPECT_EQ(read.info()->extension, ".json");

    SeriDocument given = sampleDocument(".cfg");
    ASSERT_EQ(given.writeToFile(utils::path(m_folder.file("c.json")), SeriOption()), SdkError_Ok);
    // An extension given at construction wins over the path's from the start.
    EXPECT_EQ(given.info()->extension, ".cfg");
}

TEST_F(SeriDocumentFile, HeaderKeepsItsPlaceOnALaterWrite)
{
    SeriDocument document(utils::JsonSave::instance, ".json");
    // The first write puts the header after "a", and "b" is then added behind it. The second write
    // replaces the header's value at its place, so the order is "a", header, "b"; removing it and
    // adding it again would put it last.
    document.set("a", 1);
    ASSERT_EQ(document.writeToFile(utils::path(m_folder.file("one.json")), SeriOption()), SdkError_Ok);
    document.set("b", 2);
    ASSERT_EQ(document.writeToFile(utils::path(m_folder.file("two.json")), SeriOption()), SdkError_Ok);
    EXPECT_EQ(document.keys(), (std::vector<std::string>{"a", kHeaderKey, "b"}));
}

TEST_F(SeriDocumentFile, RefusedEncodingTouchesNoFile)
{
    const std::string target = m_folder.write("keep.json", "the old file");
    // 4 is the first number without an encoding and 15 the largest the four-bit field can hold. A
    // refusal must come before the old file is lost, so its text is compared after each try.
    for (unsigned encoding : {4u, 5u, 15u}) {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(sampleDocument().writeToFile(utils::path(target), optionOf(encoding)), SdkError_InvalidArgument);
        EXPECT_EQ(ScratchFolder::read(target), "the old file");
        EXPECT_FALSE(utils::path::isExist(target + ".tmp"));
    }
}

// The rename's outcome counts: a target that cannot be replaced (here a folder) is a failure,
// and the temporary file goes.
TEST_F(SeriDocumentFile, FailedRenameIsReportedAndLeavesNoTemporaryFile)
{
    const std::string target = m_folder.file("folder.json");
    boost::filesystem::create_directory(target);
    // The folder is given a file so that the test can show its content survives the failed rename.
    m_folder.write("folder.json/inside", "kept");
    // The temporary file can be written here and just the last step fails, which is why the code
    // is OpenFailed and not the NotOpen of the tests below.
    EXPECT_EQ(sampleDocument().writeToFile(utils::path(target), SeriOption()), SdkError_OpenFailed);
    EXPECT_TRUE(boost::filesystem::is_directory(target));
    EXPECT_EQ(ScratchFolder::read(target + "/inside"), "kept");
    EXPECT_FALSE(utils::path::isExist(target + ".tmp"));
}

TEST_F(SeriDocumentFile, TemporaryFileThatCannotBeMadeLeavesTheTarget)
{
    const std::string target = m_folder.write("t.json", "the old file");
    // A folder in the temporary file's place.
    boost::filesystem::create_directory(target + ".tmp");
    EXPECT_EQ(sampleDocument().writeToFile(utils::path(target), SeriOption()), SdkError_NotOpen);
    EXPECT_EQ(ScratchFolder::read(target), "the old file");
    // The folder was there before the write, so cleaning up after the failure must not take it
    // away.
    EXPECT_TRUE(boost::filesystem::is_directory(target + ".tmp"));
}

// A file-size limit lets the temporary file be created but not grown: the half-made file goes.
TEST_F(SeriDocumentFile, TemporaryFileThatCannotGrowIsRemoved)
{
    const std::string target = m_folder.write("g.json", "the old file");
    struct sigaction ignore = {}, previous = {};
    // By default SIGXFSZ ends the process when a write goes over the limit. Ignored, it lets the
    // write fail with an error instead, which is what the test needs to see.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit old = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, because an ordinary process can raise it again up to the
    // hard limit but cannot raise the hard one. Sixteen bytes hold the option word and eight more,
    // far less than the sample needs.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const SdkError result = sampleDocument().writeToFile(utils::path(target), SeriOption());
    // The limit applies to the whole process, so it is put back before any expectation can end the
    // test or print to a file. The signal's old handling comes after it, so that no write meets
    // the limit with the default action in force.
    setrlimit(RLIMIT_FSIZE, &old);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(result, SdkError_NotOpen);
    EXPECT_EQ(ScratchFolder::read(target), "the old file");
    EXPECT_FALSE(utils::path::isExist(target + ".tmp"));
}

TEST_F(SeriDocumentFile, ReadingRefusesBadFiles)
{
    struct Case
    {
        const char *name;
        std::string bytes; // empty with missing: no file at all
        bool missing;
        SdkError result;
    };
    const std::string json = R"({"rec":{"a":1},"__SERIALIZE__INFORMATION__":{"ver":"1.0.0","os":"o","arch":1,"extension":""}})";
    // The rows follow the order of reading: no file or an empty one, fewer than the eight bytes of
    // the option word, an unknown encoding, a payload that does not decode, and one that decodes
    // to something other than a JSON object. An array is valid JSON but cannot be a document.
    // Seventeen bytes are not a multiple of the 16-byte AES block.
    const Case cases[] = {
        {"missing file", "", true, SdkError_NotOpen},
        {"empty file", "", false, SdkError_NotOpen},
        {"one byte", std::string(1, '\0'), false, SdkError_ParseFailed},
        {"seven bytes", std::string(7, '\0'), false, SdkError_ParseFailed},
        {"only the option word", wordBytes(0), false, SdkError_ParseFailed},
        {"encoding 4", wordBytes(4) + utils::algorithm::base64::encode(json), false, SdkError_ParseFailed},
        {"encoding 15", wordBytes(15) + json, false, SdkError_ParseFailed},
        {"base64 of no JSON", base64File("not json"), false, SdkError_ParseFailed},
        {"base64 of a JSON array", base64File("[1,2]"), false, SdkError_ParseFailed},
        {"text where base64 belongs", wordBytes(0) + "{{{{", false, SdkError_ParseFailed},
        {"LZMA that is no stream", wordBytes(2) + "0123456789abcdef", false, SdkError_ParseFailed},
        {"AES of 17 bytes", wordBytes(3) + std::string(17, 'x'), false, SdkError_ParseFailed},
        {"a good file", base64File(json), false, SdkError_Ok},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = m_folder.file("read.json");
        // The file of the row before would still be there, so it is removed first; removing a file
        // that does not exist is no error.
        boost::filesystem::remove(target);
        if (!c.missing)
            m_folder.write("read.json", c.bytes);
        // The document starts with content and an extension of its own, so that a failed read
        // which cleared or half replaced it would show in the text or in the header.
        SeriDocument document = sampleDocument(".keep");
        const std::string before = document.clone().stringfy();
        EXPECT_EQ(document.readFromFile(utils::path(target)), c.result);
        if (c.result != SdkError_Ok) {
            // A refused file loses nothing the document held.
            EXPECT_EQ(document.clone().stringfy(), before);
            EXPECT_EQ(document.info()->extension, ".keep");
        }
    }
}

// A bad header is treated differently from a bad file. The read reports it, but the records have
// already been taken over, so a result other than Ok does not mean that the document is unchanged.
TEST_F(SeriDocumentFile, HeaderOfTheFileReplacesTheDocuments)
{
    struct Case
    {
        const char *name;
        std::string json;
        SdkError result;
        std::string version;
        std::string os;
    };
    // Where the header is absent or no object, the defaults stay. Version 0.0.0 is stored and then
    // refused, and the load ends there, so "Linux" is not taken over. The version "3.1" sets the
    // first two numbers and leaves the default third, giving 3.1.4758.
    const Case cases[] = {
        {"a whole header", R"({"r":1,"__SERIALIZE__INFORMATION__":{"ver":"1.2.3","os":"Linux","arch":32,"extension":".x"}})",
         SdkError_Ok, "1.2.3", "Linux"},
        {"no header: the records are there", R"({"r":1})", SdkError_NotFound, "2.0.4758", "Windows"},
        {"a header that is no object", R"({"r":1,"__SERIALIZE__INFORMATION__":5})", SdkError_WrongType, "2.0.4758",
         "Windows"},
        {"version 0.0.0", R"({"r":1,"__SERIALIZE__INFORMATION__":{"ver":"0.0.0","os":"Linux","arch":32,"extension":".x"}})",
         static_cast<SdkError>(0x210004), "0.0.0", "Windows"},
        {"a short version keeps the rest", R"({"r":1,"__SERIALIZE__INFORMATION__":{"ver":"3.1","os":"L","arch":1,"extension":""}})",
         SdkError_Ok, "3.1.4758", "L"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.write("h.json", base64File(c.json));
        // A new document for each row, so the version and system it shows are either the defaults
        // or come from this row's file.
        SeriDocument document(utils::JsonLoad::instance);
        EXPECT_EQ(document.readFromFile(utils::path(m_folder.file("h.json"))), c.result);
        int r = 0;
        // The record must be readable in each row, also in those whose read returned an error.
        EXPECT_EQ(document.get("r", r), SdkError_Ok);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(document.info()->ver.toString(), c.version);
        EXPECT_EQ(document.info()->os, c.os);
    }
}

TEST_F(SeriDocumentFile, ViewsAndMovedDocumentsReportTheDocumentsHeader)
{
    SeriDocument document = sampleDocument(".one");
    SeriObject view(utils::JsonLoad::instance);
    ASSERT_EQ(document.getSeriObject("rec", view), SdkError_Ok);
    // The addresses are compared: a view points at the document's own header and holds no copy, so
    // it must not be used after the document is gone or moved.
    EXPECT_EQ(view.info(), document.info());
    SeriArray list(utils::JsonLoad::instance);
    ASSERT_EQ(document.getSeriArray("list", list), SdkError_Ok);
    EXPECT_EQ(list.info(), document.info());

    // The header lies inside the document object, so a move puts it at a new address. The pointer
    // in the SeriObject part must then be set to the new header; if it were just copied, it would
    // point into the old document.
    SeriDocument moved(std::move(document));
    EXPECT_EQ(moved.info()->extension, ".one");
    const SeriObject &asObject = moved;
    // Asked through its base type, the document must name the same header, and so must a view read
    // from it after the move.
    EXPECT_EQ(asObject.info(), moved.info());
    SeriObject fromMoved(utils::JsonLoad::instance);
    ASSERT_EQ(moved.getSeriObject("rec", fromMoved), SdkError_Ok);
    EXPECT_EQ(fromMoved.info(), moved.info());

    SeriDocument assigned(utils::JsonSave::instance, ".two");
    // Assignment takes the source's header values, so ".two" is replaced, but again the pointer
    // must lead to the header in the target.
    assigned = std::move(moved);
    EXPECT_EQ(assigned.info()->extension, ".one");
    EXPECT_EQ(static_cast<const SeriObject &>(assigned).info(), assigned.info());
    SeriObject fromAssigned(utils::JsonLoad::instance);
    ASSERT_EQ(assigned.getSeriObject("rec", fromAssigned), SdkError_Ok);
    EXPECT_EQ(fromAssigned.info(), assigned.info());

    const SeriDocument copy = assigned.clone();
    // A cloned document has a header of its own with the same values, whereas a cloned SeriObject
    // keeps pointing at the header of the document it came from.
    EXPECT_NE(copy.info(), assigned.info());
    EXPECT_EQ(copy.info()->extension, ".one");
}

TEST(SeriInfoDefaults, AreTheSdkBuildAndWindows64)
{
    // These values go into the header of a document that sets nothing itself, so changing a
    // default changes the written files; the header text expected above depends on them too.
    const SeriInfo info;
    EXPECT_EQ(info.ver.toString(), "2.0.4758");
    EXPECT_EQ(info.os, "Windows");
    EXPECT_EQ(info.arch, 64);
    EXPECT_EQ(info.extension, "");
    // Giving an extension must leave the other defaults as they are.
    EXPECT_EQ(SeriInfo(".json").extension, ".json");
    EXPECT_EQ(SeriInfo(".json").os, "Windows");
}

// The option word is stored as it stands: its fields must sit at the bits the file format names.
TEST(SeriOptionWord, FieldsSitAtTheirBits)
{
    struct Case
    {
        std::uint64_t word;
        unsigned encoding;
        unsigned aesIndex;
        unsigned keyIndex;
    };
    // Bits 0 to 3 are the encoding, 4 and 5 the AES index, 6 and 7 the key. 0xD7 is 1101 0111 in
    // binary: 7 from the low four bits, then 1, then 3. The last row sets just the bits above, and
    // the three fields must read 0.
    const Case cases[] = {
        {0x0, 0, 0, 0},  {0xF, 15, 0, 0}, {0x10, 0, 1, 0}, {0x30, 0, 3, 0},
        {0x40, 0, 0, 1}, {0xC0, 0, 0, 3}, {0xD7, 7, 1, 3}, {0xFFFFFFFFFFFFFF00ull, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SeriOption option;
        // The word is written through value and read through detail, which share their storage;
        // this shows where the compiler places the bit fields.
        option.value = c.word;
        EXPECT_EQ(option.detail.encoding, c.encoding) << std::hex << c.word;
        EXPECT_EQ(option.detail.aesIndex, c.aesIndex) << std::hex << c.word;
        EXPECT_EQ(option.detail.keyIndex, c.keyIndex) << std::hex << c.word;
        // The other direction, from fields to word. optionOf leaves the bits above the low eight
        // at zero, so they are masked off the expected word.
        EXPECT_EQ(optionOf(c.encoding, c.aesIndex, c.keyIndex).value, c.word & 0xFF) << std::hex << c.word;
    }
    EXPECT_EQ(SeriOption().value, 0u);
}

// Other SDK libraries build these containers on their own stack: the JSON handle, then the
// header pointer; a document adds its header.
TEST(SeriLayout, ContainersAddOnlyTheirHeader)
{
    // The sizes are part of the binary interface: a member added to one of these classes would
    // make it larger than the stack space set aside by a library built with the old size.
    EXPECT_EQ(sizeof(SeriObject), sizeof(utils::JsonObject) + sizeof(void *));
    EXPECT_EQ(sizeof(SeriArray), sizeof(utils::JsonArray) + sizeof(void *));
    // A document is its SeriObject part with the header stored in it, not pointed to, so a new
    // field in SeriInfo changes the document's size as well; this check compares the two and does
    // not notice that.
    EXPECT_EQ(sizeof(SeriDocument), sizeof(SeriObject) + sizeof(SeriInfo));
}
