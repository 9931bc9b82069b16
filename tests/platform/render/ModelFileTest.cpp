/*
 * Writes small glTF models into a temporary folder, loads them with ModelFile and checks either
 * the geometry that comes out or the text of the SceneError. Most cases start from the one valid
 * document that Triangle builds: a test changes the vectors before document() or the JSON after
 * it, dumps the result to a file, and loads it directly or through messageOf when a refusal is
 * expected. The limit tests pair a model that just fits with one that goes just past. The last
 * test reads the shipped models from the source tree instead.
 */
#include "platform/render/ModelFile.h"

#include "platform/render/PrimitiveMesh.h"
#include "platform/scene/SceneError.h"
#include "support/SceneFixture.h"

#include <cstring>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace engine;
using namespace testing_support;
using Json = nlohmann::json;
using ::testing::HasSubstr;

namespace {

// Three bytes make 24 bits, cut into four digits of 6 bits. A tail of one or two bytes is filled
// with zero bits and padded with '=': the byte 1 gives "AQ==", the bytes 1, 2 give "AQI=".
std::string base64(const std::string& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap around for fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // char may be signed: without the casts a byte from 0x80 up would turn negative and set
        // the bits of its neighbours.
        const unsigned v =
            (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        for (int s : {18, 12, 6, 0})
            out += digits[(v >> s) & 63];
    }
    if (i < bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        if (i + 1 < bytes.size()) v |= (unsigned char)bytes[i + 1] << 8;
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Copies the values as they lie in memory. glTF buffers are little-endian, so this holds on a
// little-endian machine.
template <typename T> std::string bytesOf(const std::vector<T>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// One triangle in glTF's axes, red and half see-through, under a node moved 2 up: x = 1 on the model's
// left, which is the game's -x.
struct Triangle {
    std::vector<float> positions{0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::vector<uint16_t> indices{0, 1, 2};
    // Counts and byte lengths come from the vectors, so those can be changed first and the
    // document stays consistent: here 36 bytes of positions, then 6 of indices at offset 36, 42 in
    // all. Positions go first, which keeps both views aligned. In these braces a list of pairs
    // that start with a string becomes an object and other lists become arrays, hence the extra
    // pair around a single element.
    Json document() const {
        const std::string data = bytesOf(positions) + bytesOf(indices);
        return {
            {"asset", {{"version", "2.0"}}},
            {"scene", 0},
            {"scenes", {{{"nodes", {0}}}}},
            {"nodes", {{{"mesh", 0}, {"translation", {0, 2, 0}}}}},
            {"meshes",
             {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}, {"material", 0}}}}}}},
            {"materials", {{{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 0.5}}}}}}},
            {"accessors",
             {{{"bufferView", 0}, {"componentType", 5126}, {"count", positions.size() / 3}, {"type", "VEC3"}},
              {{"bufferView", 1}, {"componentType", 5123}, {"count", indices.size()}, {"type", "SCALAR"}}}},
            {"bufferViews",
             {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", positions.size() * 4}},
              {{"buffer", 0}, {"byteOffset", positions.size() * 4}, {"byteLength", indices.size() * 2}}}},
            {"buffers",
             {{{"byteLength", data.size()},
               {"uri", "data:application/octet-stream;base64," + base64(data)}}}}};
    }
};

// A file that loads gives an empty text, in which no expected reason is found, so a missing
// refusal fails the test. An exception of another type is not caught and fails it as well.
std::string messageOf(const std::filesystem::path& file) {
    try {
        ModelFile::load(file);
    } catch (const SceneError& e) {
        return e.what();
    }
    return "";
}

TEST(ModelFileTest, ReadsTheTrianglesOfTheDefaultSceneInTheGamesAxes) {
    TempDir dir;
    const ModelFile model = ModelFile::load(dir.write("one.gltf", Triangle().document().dump()));
    ASSERT_EQ(model.triangleCount(), 1u);
    // Mirrored in x and lifted by the node; the material's colour on every corner.
    EXPECT_EQ(model.bounds(), Bounds::fromMinMax({-1, 2, 0}, {0, 3, 0}));
    // The base colour's alpha of 0.5 is enough for this; the document names no alpha mode.
    EXPECT_TRUE(model.translucent());
    for (const ModelVertex& v : model.vertices()) {
        EXPECT_EQ(v.color, (Color{1, 0, 0, 0.5f}));
        // Flat normals, computed when the file has none: towards the face's front in the game's axes.
        EXPECT_NEAR(std::abs(v.normal.z), 1.f, 1e-5f);
    }
}

TEST(ModelFileTest, ReadsABinaryFileAndABufferBesideIt) {
    TempDir dir;
    Triangle triangle;
    Json doc = triangle.document();
    const std::string data = bytesOf(triangle.positions) + bytesOf(triangle.indices);
    // A .gltf naming its .bin in the same folder.
    doc["buffers"][0]["uri"] = "one.bin";
    dir.write("one.bin", data);
    EXPECT_EQ(ModelFile::load(dir.write("split.gltf", doc.dump())).triangleCount(), 1u);

    // The same as a .glb: header, JSON chunk, binary chunk, each chunk padded to 4 bytes.
    doc["buffers"][0].erase("uri");
    // In a .glb the first buffer has no uri and stands for the binary chunk.
    std::string json = doc.dump();
    // Spaces keep the padded JSON valid, and the binary chunk takes zeros. Its 42 bytes become (42
    // + 3) / 4 * 4 = 44, while the buffer's byteLength stays 42.
    json.resize((json.size() + 3) / 4 * 4, ' ');
    std::string bin = data;
    bin.resize((bin.size() + 3) / 4 * 4, '\0');
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // The length in the header counts the whole file: 12 bytes of header, then 8 of chunk header
    // before each of the two chunks. "BIN\0" needs its length given, or the string would end
    // before the zero.
    const std::string glb = "glTF" + u32(2) + u32(uint32_t(12 + 8 + json.size() + 8 + bin.size())) +
                            u32(uint32_t(json.size())) + "JSON" + json + u32(uint32_t(bin.size())) +
                            std::string("BIN\0", 4) + bin;
    EXPECT_EQ(ModelFile::load(dir.write("one.glb", glb)).triangleCount(), 1u);
}

// Every way a file can be unusable: refused with the file's name and the reason, never a crash.
TEST(ModelFileTest, RefusesBrokenFilesNamingTheFileAndTheReason) {
    TempDir dir;
    // Starts from a fresh triangle at each call, so a case breaks one thing and leaves the others
    // untouched.
    auto edited = [](auto change) {
        Triangle t;
        Json doc = t.document();
        change(doc);
        return doc.dump();
    };
    // It exists and is longer than the 42 bytes the model needs, so the cases naming it can be
    // refused for where it lies, not for being missing or short.
    dir.write("secret.bin", std::string(64, 'x'));
    std::filesystem::create_symlink("loop-b", dir.path() / "loop-a");
    std::filesystem::create_symlink("loop-a", dir.path() / "loop-b");
    std::filesystem::create_directories(dir.path() / "models");
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"text.gltf", "this is not JSON", "syntax error"},
        {"deep.gltf", std::string(5000, '[') + std::string(5000, ']'), "nested deeper than 128"},
        {"plain.gltf", R"({"hello": "world"})", "is not a usable glTF 2.0 model"},
        {"old.gltf", edited([](Json& d) { d["asset"]["version"] = "1.0"; }),
         "is not a usable glTF 2.0 model"},
        {"empty.gltf", edited([](Json& d) { d["scenes"][0]["nodes"] = Json::array(); }),
         "holds no triangles"},
        {"past.gltf", edited([](Json& d) { d["accessors"][0]["count"] = 1000; }), "reaching past its buffer"},
        {"offset.gltf", edited([](Json& d) { d["accessors"][0]["byteOffset"] = 4000000000u; }),
         "reaching past its buffer"},
        {"index.gltf",
         [] {
             Triangle t;
             t.indices[2] = 7;
             return t.document().dump();
         }(),
         "index 7 past its 3 vertices"},
        {"node.gltf", edited([](Json& d) { d["scenes"][0]["nodes"] = {7}; }), "names node 7"},
        {"loop.gltf", edited([](Json& d) { d["nodes"][0]["children"] = {0}; }), "deeper than 32"},
        {"kind.gltf", edited([](Json& d) { d["accessors"][0]["componentType"] = 5121; }), "not three floats"},
        {"nan.gltf",
         [] {
             Triangle t;
             // This goes into the buffer as raw bytes. As a JSON number it could not be written:
             // nlohmann dumps NaN as null.
             t.positions[4] = std::nanf("");
             return t.document().dump();
         }(),
         "not a finite number"},
        {"models/outside.gltf", edited([](Json& d) { d["buffers"][0]["uri"] = "../secret.bin"; }),
         "outside its folder"},
        {"absolute.gltf",
         edited([&](Json& d) { d["buffers"][0]["uri"] = (dir.path() / "secret.bin").string(); }),
         "outside its folder"},
        {"missing-bin.gltf", edited([](Json& d) { d["buffers"][0]["uri"] = "nowhere.bin"; }),
         "is not a usable glTF 2.0 model"},
        // Buffer names the file system refuses to resolve once threw out of the game.
        {"symlink-loop.gltf", edited([](Json& d) { d["buffers"][0]["uri"] = "loop-a"; }),
         "Too many levels of symbolic links"},
        {"long-name.gltf", edited([](Json& d) { d["buffers"][0]["uri"] = std::string(300, 'b') + ".bin"; }),
         "File name too long"},
        {"media-type.gltf", edited([](Json& d) {
             // Keeps everything from the ';' on, so the payload is still good and the media type
             // alone is wrong.
             std::string uri = d["buffers"][0]["uri"];
             d["buffers"][0]["uri"] = "data:application/octet-strem" + uri.substr(uri.find(';'));
         }),
         "has a data URI that is not base64"},
        // A transform that sends the model to infinity, or past any scene.
        {"scale.gltf", edited([](Json& d) {
             // Finite as the double JSON holds, but infinite once narrowed to float.
             d["nodes"][0]["scale"] = {1e300, 1, 1};
         }),
         "node 0 with a transform number that is not finite or beyond ±1000000"},
        {"matrix.gltf", edited([](Json& d) {
             d["nodes"][0].erase("translation");
             // A glTF node has either a matrix or separate parts, so the translation goes first.
             // The matrix is stored by columns, which makes the sixth number the scale in y.
             d["nodes"][0]["matrix"] = {1, 0, 0, 0, 0, 1e300, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
         }),
         "node 0 with a transform number that is not finite"},
        {"rotation.gltf", edited([](Json& d) {
             // Finite even as a float, and negative: the bound is on the size of the number,
             // whatever its sign.
             d["nodes"][0]["rotation"] = {0, 0, 0, -2e6};
         }),
         "node 0 with a transform number"},
        {"nested-scale.gltf", edited([](Json& d) {
             // Each scale is within the bound by itself; parent and child together give 1e4 * 1e4
             // = 1e8, which is not.
             d["nodes"][0]["scale"] = {1e4, 1e4, 1e4};
             d["nodes"][0]["children"] = {1};
             d["nodes"][1] = {{"mesh", 0}, {"scale", {1e4, 1e4, 1e4}}};
         }),
         "node 1 whose transform with its parents' is not finite or beyond ±1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.write(c.name, c.text);
        const std::string message = messageOf(file);
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

TEST(ModelFileTest, RefusesMissingDirectoriesAndOversizeFilesWithoutReadingThem) {
    TempDir dir;
    EXPECT_NE(messageOf(dir.path() / "none.gltf").find("cannot be opened"), std::string::npos);
    std::filesystem::create_directories(dir.path() / "folder.gltf");
    EXPECT_NE(messageOf(dir.path() / "folder.gltf").find("is a directory"), std::string::npos);
    // A sparse file: its size is refused before anything is read.
    const auto big = dir.path() / "big.gltf";
    std::ofstream(big).close();
    std::filesystem::resize_file(big, ModelLimits::maxFileBytes + 1);
    EXPECT_NE(messageOf(big).find("is larger than"), std::string::npos);
    // Within the file limit, but more triangles than a model may have.
    Triangle many;
    // One triangle over the limit: 3 * 200001 = 600003 indices. All are 0, so they stay within the
    // three vertices, and the count of elements read stays under its own limit of 2000000.
    many.indices.assign(3 * (ModelLimits::maxTriangles + 1), 0);
    Json doc = many.document();
    doc["accessors"][1]["componentType"] = 5123;
    EXPECT_NE(messageOf(dir.write("many.gltf", doc.dump())).find("more than 200000 triangles"),
              std::string::npos);
}

// A small file can ask for a lot of work: many primitives sharing one large accessor, or many nodes
// naming one mesh of many primitives. What is read and visited over the whole model is bounded.
TEST(ModelFileTest, RefusesModelsWhosePrimitivesReadTooManyVertices) {
    TempDir dir;
    Triangle large;
    const size_t vertices = 100'000;
    large.positions.assign(3 * vertices, 0.f);
    // Vertices 0, 1 and 2 lie on one line, so the count expected below includes triangles without
    // area.
    for (size_t i = 0; i < vertices; ++i)
        large.positions[3 * i] = static_cast<float>(i % 7);
    Json doc = large.document();
    // A copy, because withPrimitives replaces the array this comes from. It starts that array anew
    // at each call, so count is the total and not an addition.
    const Json primitive = doc["meshes"][0]["primitives"][0];
    // Each primitive reads all 100,000 positions and its 3 indices.
    auto withPrimitives = [&](size_t count) {
        doc["meshes"][0]["primitives"] = Json::array();
        for (size_t i = 0; i < count; ++i)
            doc["meshes"][0]["primitives"].push_back(primitive);
        return doc.dump();
    };
    // 2000000 / 100003 = 19 primitives, which read 1900057 elements; a twentieth would bring them
    // to 2000060.
    const size_t fitting = ModelLimits::maxElementsRead / (vertices + 3);
    EXPECT_EQ(ModelFile::load(dir.write("fits.gltf", withPrimitives(fitting))).triangleCount(), fitting);
    const auto shared = dir.write("shared.gltf", withPrimitives(fitting + 1));
    EXPECT_EQ(messageOf(shared),
              shared.string() + ": reads more than 2000000 vertices and indices over all its primitives");

    // Primitives that are skipped (points) cost their visit too: 1,000 of them under 101 nodes.
    Json skipped = Triangle().document();
    Json points = skipped["meshes"][0]["primitives"][0];
    points["mode"] = 0;
    skipped["meshes"][0]["primitives"] = Json::array();
    for (int i = 0; i < 1000; ++i)
        skipped["meshes"][0]["primitives"].push_back(points);
    skipped["scenes"][0]["nodes"] = Json::array();
    // All nodes name the one mesh, so the file stays small while the visits multiply: 101 * 1000 =
    // 101000, over the 100000 allowed.
    for (int i = 0; i < 101; ++i) {
        skipped["nodes"][i] = {{"mesh", 0}};
        skipped["scenes"][0]["nodes"].push_back(i);
    }
    const auto many = dir.write("many-nodes.gltf", skipped.dump());
    EXPECT_EQ(messageOf(many), many.string() + ": has more than 100000 primitives over all its nodes");

    // One 4 MiB file beside the model, named by 17 buffers: read 17 times over.
    dir.write("big.bin", std::string(4u << 20, '\0'));
    Json repeated = Triangle().document();
    // The first round replaces the triangle's own buffer, so its views now read zeros from
    // big.bin: three equal corners and indices of 0, still one valid triangle.
    for (int i = 0; i < 17; ++i)
        repeated["buffers"][i] = {{"byteLength", 4u << 20}, {"uri", "big.bin"}};
    const auto buffers = dir.write("buffers.gltf", repeated.dump());
    EXPECT_THAT(messageOf(buffers), HasSubstr("has buffers of more than 67108864 bytes in all"));
    // Sixteen buffers of 4 MiB are exactly 67108864 bytes, so this also checks that the limit
    // itself is allowed.
    repeated["buffers"].erase(16);
    EXPECT_EQ(ModelFile::load(dir.write("sixteen.gltf", repeated.dump())).triangleCount(), 1u);
}

// The shipped models fit the boxes of the built-in meshes the scenes name beside them, so that what
// is drawn keeps the size of the colliders.
TEST(ModelFileTest, ShippedModelsLoadAndFitTheirObjectsBoxes) {
    const struct {
        const char* file;
        PrimitiveMesh box;
    } shipped[] = {
        {"person.gltf", PrimitiveMesh::Capsule}, {"fish.gltf", PrimitiveMesh::Ellipsoid},
        {"bee.gltf", PrimitiveMesh::Ellipsoid},  {"boat.gltf", PrimitiveMesh::Ellipsoid},
        {"soldier.gltf", PrimitiveMesh::Cube},   {"gunner.gltf", PrimitiveMesh::Cube},
        {"turret.gltf", PrimitiveMesh::Cube},    {"flyer.gltf", PrimitiveMesh::Cube},
        {"roamer.gltf", PrimitiveMesh::Cube},    {"stillgunner.gltf", PrimitiveMesh::Cube},
        {"walker.gltf", PrimitiveMesh::Cube},    {"building.gltf", PrimitiveMesh::Cube},
        {"pillar.gltf", PrimitiveMesh::Cube},    {"hull.gltf", PrimitiveMesh::Cube},
        {"car.gltf", PrimitiveMesh::Cube},       {"container.gltf", PrimitiveMesh::Cube},
        {"buoy.gltf", PrimitiveMesh::Cube},      {"rock.gltf", PrimitiveMesh::Cube},
    };
    for (const auto& s : shipped) {
        SCOPED_TRACE(s.file);
        const ModelFile model = ModelFile::load(sourceDir() / "assets" / "models" / s.file);
        EXPECT_GT(model.triangleCount(), 10u);
        EXPECT_FALSE(model.translucent());
        const Bounds box = localBoundsOf(s.box);
        // Checked axis by axis, since a model could match in volume and still stick out on one
        // side. The 1e-3 leaves room for rounding in the file's numbers.
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(model.bounds().min()[axis], box.min()[axis] - 1e-3f);
            EXPECT_LE(model.bounds().max()[axis], box.max()[axis] + 1e-3f);
            // And fill most of it, so that the drawn shape is as big as the collider.
            EXPECT_GT(model.bounds().size()[axis], 0.5f * box.size()[axis]);
        }
    }
}

} // namespace
