#include "i18n/MessageCatalog.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/CatalogFiles.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

using test::CompileCatalog;
using test::PoSource;
using test::readFile;
using test::TempDir;

const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"&File", "&Datei"},
    {"Failed to open %s", "Konnte %s nicht öffnen"},
    {"[Error  ] ", "[Fehler ] "},
    {"two\r\nlines", "zwei\r\nZeilen"},
};

class MessageCatalogOrder : public testing::TestWithParam<const char*> {};

TEST_P(MessageCatalogOrder, ReadsWhatMsgfmtWrote) {
    TempDir dir;
    const std::string path = dir.file("default.mo");
    CompileCatalog(PoSource(kEntries, "The Kavel project <kavel@example.org>"), path, GetParam());
    const MessageCatalog catalog = MessageCatalog::FromFile(path);
    EXPECT_EQ(catalog.Size(), kEntries.size());
    for (const auto& [english, german] : kEntries) {
        ASSERT_NE(catalog.Find(english), nullptr) << english;
        EXPECT_EQ(*catalog.Find(english), german);
        ASSERT_NE(catalog.English(german), nullptr) << german;
        EXPECT_EQ(*catalog.English(german), english);
    }
    EXPECT_EQ(catalog.Find("&Edit"), nullptr);
    EXPECT_EQ(catalog.Find(""), nullptr);
    EXPECT_EQ(catalog.English("&File"), nullptr);
    EXPECT_EQ(catalog.HeaderField("Last-Translator"), "The Kavel project <kavel@example.org>");
    EXPECT_EQ(catalog.HeaderField("Language"), "de");
    EXPECT_EQ(catalog.HeaderField("Translator"), "");
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, MessageCatalogOrder,
                         testing::Values("--endianness=little", "--endianness=big"));

// msgfmt leaves untranslated entries out; a catalog made by another tool
// may keep them with an empty text, which must not blank the English one.
TEST(MessageCatalog, EmptyTranslationCountsAsNone) {
    std::string bytes(28, '\0');
    const auto put = [&bytes](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    put(0, 0x950412DE);
    put(8, 2);    // entries
    put(12, 28);  // the originals' descriptors
    put(16, 44);  // the translations' descriptors
    bytes.resize(60, '\0');
    const std::string strings = std::string("&Edit\0&File\0\0&Datei\0", 20);
    const std::size_t base = bytes.size();
    bytes += strings;
    // Length and position of each text: "&Edit" and "&File", then "" and "&Datei".
    const std::pair<std::uint32_t, std::size_t> descriptors[] = {{5, base}, {5, base + 6}, {0, base + 12}, {6, base + 13}};
    for (std::size_t i = 0; i < 4; ++i) {
        put(28 + 8 * i, descriptors[i].first);
        put(32 + 8 * i, static_cast<std::uint32_t>(descriptors[i].second));
    }
    const MessageCatalog catalog = MessageCatalog::FromBytes(bytes);
    EXPECT_EQ(catalog.Find("&Edit"), nullptr);
    ASSERT_NE(catalog.Find("&File"), nullptr);
    EXPECT_EQ(*catalog.Find("&File"), "&Datei");
    EXPECT_EQ(catalog.English(""), nullptr);
}

TEST(MessageCatalog, PluralEntryAnswersWithItsFirstForm) {
    TempDir dir;
    const std::string path = dir.file("default.mo");
    CompileCatalog(PoSource({}) +
                       "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\nmsgstr[1] \"%d "
                       "Dateien\"\n",
                   path);
    const MessageCatalog catalog = MessageCatalog::FromFile(path);
    ASSERT_NE(catalog.Find("%d file"), nullptr);
    EXPECT_EQ(*catalog.Find("%d file"), "%d Datei");
}

// Every cut of a real catalog and every damaged offset either reads or
// raises EMessageCatalog; nothing reads past the bytes.
TEST(MessageCatalog, DamagedBytesRaiseTheCatalogError) {
    TempDir dir;
    const std::string path = dir.file("default.mo");
    CompileCatalog(PoSource(kEntries), path);
    const std::string bytes = readFile(path);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        try {
            MessageCatalog::FromBytes(std::string_view(bytes).substr(0, length));
        } catch (const EMessageCatalog&) {
        }
    }
    EXPECT_THROW(MessageCatalog::FromBytes(bytes.substr(0, 27)), EMessageCatalog);
    std::string wrongMagic = bytes;
    wrongMagic[0] = 'X';
    EXPECT_THROW(MessageCatalog::FromBytes(wrongMagic), EMessageCatalog);
    for (const std::size_t field : {8u, 12u, 16u}) {
        std::string damaged = bytes;
        for (std::size_t i = 0; i < 4; ++i) damaged[field + i] = '\xFF';
        EXPECT_THROW(MessageCatalog::FromBytes(damaged), EMessageCatalog) << "field at " << field;
    }
    EXPECT_THROW(MessageCatalog::FromFile(dir.file("missing.mo")), EMessageCatalog);
}

// What stands in a catalog's place but is none to read is refused at once:
// nothing is read into memory and nothing waits for a writer.
TEST(MessageCatalog, WhatIsNoCatalogToReadRaisesTheCatalogError) {
    TempDir dir;
    // A valid catalog at its start, then holes up to 3 GB: no disk is spent
    // on it, but reading it whole would take gigabytes of memory.
    CompileCatalog(PoSource(kEntries), dir.file("huge.mo"));
    ASSERT_EQ(truncate(dir.file("huge.mo").c_str(), off_t{3} << 30), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.mo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.mo"));
    for (const char* name : {"huge.mo", "fifo.mo", "folder.mo", "missing.mo"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(MessageCatalog::FromFile(dir.file(name)), EMessageCatalog);
    }
}

TEST(MessageCatalog, ReadsACatalogUpToTheSizeLimit) {
    TempDir dir;
    const std::string path = dir.file("default.mo");
    CompileCatalog(PoSource(kEntries), path);
    // Bytes after the tables and texts are no part of any entry.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(MessageCatalog::kMaxFileBytes)), 0);
    EXPECT_EQ(MessageCatalog::FromFile(path).Size(), kEntries.size());
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(MessageCatalog::kMaxFileBytes + 1)), 0);
    EXPECT_THROW(MessageCatalog::FromFile(path), EMessageCatalog);
}

}  // namespace
}  // namespace kavel
