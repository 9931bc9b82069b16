#include "platform/render/ModelFile.h"

#include "platform/scene/JsonFile.h"
#include "platform/scene/SceneError.h"

#include <cmath>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <stdexcept>
#include <string>
#include <system_error>

// The glTF parser is built here, in the one file that uses it. Pictures are never decoded (models are
// drawn in their materials' colours), so the image decoder and writer stay out.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

// A reason the model cannot be used; load() adds the file's name.
struct ModelProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr int triangles = 4; // glTF's primitive mode
constexpr int floatComponent = 5126;

// The file system as the parser sees it: buffers are read with the same bounds as the model file,
// and only from inside the model's folder (a model cannot make the game read /etc or ~).
struct ModelFolder {
    fs::path root;
    size_t bytesRead = 0; // over all buffers, which may name one file many times

    // Whether `path` lies inside the folder; `ec` says when that cannot be known (a symlink loop, a
    // name too long for the file system).
    bool holds(const std::string& path, std::error_code& ec) const {
        const fs::path wanted = fs::weakly_canonical(fs::path(path), ec);
        if (ec) return false;
        const fs::path base = fs::weakly_canonical(root, ec);
        if (ec) return false;
        auto [end, _] = std::mismatch(base.begin(), base.end(), wanted.begin(), wanted.end());
        return end == base.end();
    }

    // A data URI the parser did not take as one (a misspelt media type) reaches us as a file name.
    bool namesDataUri(const std::string& path) const {
        const std::string inFolder = root.string() + "/";
        for (const std::string& prefix : {inFolder, std::string("./")})
            if (path.compare(0, prefix.size(), prefix) == 0 && path.compare(prefix.size(), 5, "data:") == 0)
                return true;
        return false;
    }
};

// A file outside the folder, or one whose place cannot be known, is said to exist, so that reading it
// is refused with that reason.
bool fileExists(const std::string& path, void* folder) {
    std::error_code ec;
    if (!static_cast<ModelFolder*>(folder)->holds(path, ec)) return true;
    const fs::file_status status = fs::status(path, ec);
    return status.type() != fs::file_type::not_found && (ec || fs::is_regular_file(status));
}

// A name taken from the file is used as it is written: no home folder or variable expansion.
std::string expandNothing(const std::string& path, void*) {
    return path;
}

bool refuseBuffer(std::string* err, const std::string& reason) {
    if (err) *err += reason + "\n";
    return false;
}

bool readBuffer(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* data) {
    ModelFolder& folder = *static_cast<ModelFolder*>(data);
    if (folder.namesDataUri(path))
        return refuseBuffer(err, "has a data URI that is not base64 of application/octet-stream or "
                                 "application/gltf-buffer");
    std::error_code ec;
    const bool inside = folder.holds(path, ec);
    if (ec) return refuseBuffer(err, "names a buffer that cannot be reached (" + ec.message() + ")");
    if (!inside) return refuseBuffer(err, "names a file outside its folder: " + path);
    try {
        const std::string bytes = readDataFile(path, ModelLimits::maxFileBytes);
        folder.bytesRead += bytes.size();
        if (folder.bytesRead > ModelLimits::maxBufferBytesInAll)
            return refuseBuffer(err, "has buffers of more than " +
                                         std::to_string(ModelLimits::maxBufferBytesInAll) + " bytes in all");
        out->assign(bytes.begin(), bytes.end());
        return true;
    } catch (const SceneError& e) {
        return refuseBuffer(err, e.what());
    }
}

bool writeNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are read, never written\n";
    return false;
}

// Pictures are not drawn: they are skipped without being decoded.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    // False would make the parser reject the whole model because of a picture that is not needed.
    return true;
}

// The JSON part of the file, checked by the game's bounded reader before the parser sees it (which
// would otherwise recurse as deep as a hostile file nests).
void checkJson(const std::string& bytes, const std::string& name) {
    constexpr char magic[] = "glTF";
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), magic, 4) == 0) {
        // A .glb: a 12-byte header, then the JSON chunk's length, its type and the JSON.
        if (bytes.size() < 20) throw ModelProblem("is a binary glTF cut short");
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + 12, 4);
        // The 20 bytes are the header plus the chunk's length and type, already known to be
        // present, so the subtraction cannot wrap. A 100-byte file may hold at most 80 bytes of
        // JSON.
        if (length > bytes.size() - 20) throw ModelProblem("is a binary glTF whose JSON runs past its end");
        parseJsonText(std::string_view(bytes).substr(20, length), name);
        return;
    }
    parseJsonText(bytes, name);
}

// Every link from one glTF object to another is followed through this check. A link the file
// leaves out is -1 in the parser's model, so it is refused too, unless the caller tests for a
// negative index first. The reference points into the parsed model and lasts no longer than it.
template <typename T> const T& entry(const std::vector<T>& list, int index, const char* what) {
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        throw ModelProblem(std::string("names ") + what + " " + std::to_string(index) +
                           ", which it does not hold");
    return list[static_cast<size_t>(index)];
}

// Where an accessor's elements lie in their buffer, checked to stay inside it.
struct ElementRun {
    const unsigned char* first = nullptr;
    size_t stride = 0;
    size_t count = 0;
};

ElementRun runOf(const tinygltf::Model& model, int accessorIndex, size_t elementBytes) {
    const tinygltf::Accessor& accessor = entry(model.accessors, accessorIndex, "accessor");
    if (accessor.sparse.isSparse) throw ModelProblem("uses a sparse accessor, which is not read");
    const tinygltf::BufferView& view = entry(model.bufferViews, accessor.bufferView, "buffer view");
    const tinygltf::Buffer& buffer = entry(model.buffers, view.buffer, "buffer");
    // A stride of zero means the elements are packed with no gap.
    const size_t stride = view.byteStride ? view.byteStride : elementBytes;
    if (stride < elementBytes) throw ModelProblem("has elements closer together than their size");
    const size_t count = accessor.count;
    const size_t start = view.byteOffset + accessor.byteOffset;
    // Every size here comes from the file: compared without overflow.
    const size_t span = count == 0 ? 0 : stride * (count - 1) + elementBytes;
    // The order of these tests matters. The span may have wrapped when it was computed, so count
    // and stride are bounded first, the stride by division. Each later subtraction takes away an
    // amount that an earlier test has shown to be no larger than what it is taken from.
    if (count > buffer.data.size() || (count && stride > buffer.data.size() / count + elementBytes) ||
        view.byteOffset > buffer.data.size() || view.byteLength > buffer.data.size() - view.byteOffset ||
        accessor.byteOffset > view.byteLength || span > view.byteLength - accessor.byteOffset)
        throw ModelProblem("has accessor " + std::to_string(accessorIndex) + " reaching past its buffer");
    return {buffer.data.data() + start, stride, count};
}

std::vector<Vec3> readVec3(const tinygltf::Model& model, int accessorIndex) {
    const tinygltf::Accessor& accessor = entry(model.accessors, accessorIndex, "accessor");
    if (accessor.type != TINYGLTF_TYPE_VEC3 || accessor.componentType != floatComponent)
        throw ModelProblem("has positions or normals that are not three floats");
    const ElementRun run = runOf(model, accessorIndex, 3 * sizeof(float));
    std::vector<Vec3> out(run.count);
    for (size_t i = 0; i < run.count; ++i) {
        // Copied byte by byte into place because the file need not align its floats in memory.
        // This relies on Vec3 being exactly three packed floats, the element size given to
        // runOf().
        std::memcpy(&out[i], run.first + i * run.stride, sizeof(Vec3));
        // One bad coordinate would spread into the model's box and its normals, so the file is
        // refused here.
        if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y) || !std::isfinite(out[i].z))
            throw ModelProblem("holds a position or normal that is not a finite number");
    }
    return out;
}

// Widens 1, 2 or 4-byte indices to 32 bits. Every value returned is below vertexCount, and
// addPrimitive() relies on that when it looks up points and normals without a further check.
std::vector<uint32_t> readIndices(const tinygltf::Model& model, int accessorIndex, size_t vertexCount) {
    const tinygltf::Accessor& accessor = entry(model.accessors, accessorIndex, "accessor");
    size_t bytes = 0;
    switch (accessor.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        bytes = 1;
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        bytes = 2;
        break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        bytes = 4;
        break;
    default:
        throw ModelProblem("has indices that are not unsigned integers");
    }
    if (accessor.type != TINYGLTF_TYPE_SCALAR) throw ModelProblem("has indices that are not scalars");
    const ElementRun run = runOf(model, accessorIndex, bytes);
    std::vector<uint32_t> out(run.count);
    for (size_t i = 0; i < run.count; ++i) {
        const unsigned char* at = run.first + i * run.stride;
        uint32_t value = 0;
        if (bytes == 1) value = *at;
        if (bytes == 2) {
            uint16_t v;
            std::memcpy(&v, at, 2);
            value = v;
        }
        if (bytes == 4) std::memcpy(&value, at, 4);
        if (value >= vertexCount)
            throw ModelProblem("has index " + std::to_string(value) + " past its " +
                               std::to_string(vertexCount) + " vertices");
        out[i] = value;
    }
    return out;
}

// Every number of a node's transform must be finite and within ModelLimits::maxTransformValue, or
// the model lands nowhere near its object (or nowhere at all).
void checkTransformNumbers(const std::vector<double>& numbers, int nodeIndex) {
    for (double v : numbers)
        if (!std::isfinite(v) || std::abs(v) > ModelLimits::maxTransformValue)
            throw ModelProblem("has node " + std::to_string(nodeIndex) +
                               " with a transform number that is not finite or beyond ±" +
                               std::to_string(static_cast<long long>(ModelLimits::maxTransformValue)));
}

glm::mat4 localMatrixOf(const tinygltf::Node& node, int nodeIndex) {
    for (const std::vector<double>* numbers : {&node.matrix, &node.translation, &node.rotation, &node.scale})
        checkTransformNumbers(*numbers, nodeIndex);
    if (node.matrix.size() == 16) {
        glm::mat4 m(1.f);
        for (int i = 0; i < 16; ++i)
            m[i / 4][i % 4] = static_cast<float>(node.matrix[static_cast<size_t>(i)]);
        return m;
    }
    glm::mat4 m(1.f);
    if (node.translation.size() == 3)
        m = glm::translate(m, Vec3(node.translation[0], node.translation[1], node.translation[2]));
    if (node.rotation.size() == 4)
        m *= glm::mat4_cast(
            glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                      static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
    if (node.scale.size() == 3) m = glm::scale(m, Vec3(node.scale[0], node.scale[1], node.scale[2]));
    return m;
}

// Nested nodes multiply their transforms: the product is held to the same bound as each of them.
void checkComposedTransform(const glm::mat4& m, int nodeIndex) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            if (!std::isfinite(m[column][row]) || std::abs(m[column][row]) > ModelLimits::maxTransformValue)
                throw ModelProblem("has node " + std::to_string(nodeIndex) +
                                   " whose transform with its parents' is not finite or beyond ±" +
                                   std::to_string(static_cast<long long>(ModelLimits::maxTransformValue)));
}

// A primitive without a material gets Color's default. Channels are clamped to 0 to 1, and one
// that is not finite becomes 1, so an alpha of 1.5 is stored as 1 and does not count as
// translucent.
Color baseColourOf(const tinygltf::Model& model, int materialIndex) {
    if (materialIndex < 0) return {};
    const std::vector<double>& f =
        entry(model.materials, materialIndex, "material").pbrMetallicRoughness.baseColorFactor;
    if (f.size() != 4) return {};
    auto channel = [](double v) {
        return std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 1.0)) : 1.f;
    };
    return {channel(f[0]), channel(f[1]), channel(f[2]), channel(f[3])};
}

// Gathers the triangles of a node and its children.
class Flattener {
public:
    Flattener(const tinygltf::Model& model, std::vector<ModelVertex>& out) : model_(model), out_(out) {}

    void visit(int nodeIndex, const glm::mat4& parent, size_t depth) {
        if (depth > ModelLimits::maxNodeDepth)
            throw ModelProblem("nests nodes deeper than " + std::to_string(ModelLimits::maxNodeDepth));
        if (++visits_ > ModelLimits::maxNodeVisits)
            throw ModelProblem("has more than " + std::to_string(ModelLimits::maxNodeVisits) +
                               " node visits");
        const tinygltf::Node& node = entry(model_.nodes, nodeIndex, "node");
        const glm::mat4 here = parent * localMatrixOf(node, nodeIndex);
        checkComposedTransform(here, nodeIndex);
        if (node.mesh >= 0)
            for (const tinygltf::Primitive& primitive : entry(model_.meshes, node.mesh, "mesh").primitives) {
                // Counted whether drawn or skipped: many nodes may name one mesh of many primitives.
                if (++primitives_ > ModelLimits::maxPrimitiveVisits)
                    throw ModelProblem("has more than " + std::to_string(ModelLimits::maxPrimitiveVisits) +
                                       " primitives over all its nodes");
                addPrimitive(primitive, here);
            }
        for (int child : node.children)
            visit(child, here, depth + 1);
    }

private:
    void addPrimitive(const tinygltf::Primitive& primitive, const glm::mat4& toModel) {
        if (primitive.mode != triangles && primitive.mode != -1) return; // points and lines are not drawn
        const auto position = primitive.attributes.find("POSITION");
        if (position == primitive.attributes.end()) return;
        spend(position->second);
        const std::vector<Vec3> points = readVec3(model_, position->second);
        std::vector<Vec3> normals;
        if (const auto normal = primitive.attributes.find("NORMAL"); normal != primitive.attributes.end()) {
            spend(normal->second);
            normals = readVec3(model_, normal->second);
            if (normals.size() != points.size())
                throw ModelProblem("has a normal count unlike its position count");
        }
        std::vector<uint32_t> order;
        if (primitive.indices >= 0) {
            spend(primitive.indices);
            order = readIndices(model_, primitive.indices, points.size());
        } else {
            order.resize(points.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = static_cast<uint32_t>(i);
        }
        order.resize(order.size() - order.size() % 3);
        if ((out_.size() + order.size()) / 3 > ModelLimits::maxTriangles)
            throw ModelProblem("has more than " + std::to_string(ModelLimits::maxTriangles) + " triangles");

        const Color colour = baseColourOf(model_, primitive.material);
        const glm::mat3 linear(toModel);
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        // glTF is right-handed: mirroring x gives the game's axes, and turns each triangle's winding.
        const Vec3 mirror(-1.f, 1.f, 1.f);
        for (size_t t = 0; t < order.size(); t += 3) {
            ModelVertex corner[3];
            for (int k = 0; k < 3; ++k) {
                const uint32_t i = order[t + static_cast<size_t>(k)];
                corner[k].position = mirror * Vec3(toModel * glm::vec4(points[i], 1.f));
                if (!std::isfinite(corner[k].position.x) || !std::isfinite(corner[k].position.y) ||
                    !std::isfinite(corner[k].position.z))
                    throw ModelProblem("places a vertex beyond the range of a float");
                corner[k].color = colour;
                if (!normals.empty()) corner[k].normal = mirror * (normalMatrix * normals[i]);
            }
            const Vec3 face =
                glm::cross(corner[2].position - corner[0].position, corner[1].position - corner[0].position);
            for (ModelVertex& v : corner) {
                const Vec3 n = normals.empty() ? face : v.normal;
                const float length = glm::length(n);
                v.normal = length > 1e-20f && std::isfinite(length) ? n / length : Vec3(0.f, 1.f, 0.f);
            }
            out_.insert(out_.end(), {corner[0], corner[2], corner[1]});
        }
    }

    // Many primitives may share one large accessor: what is read over the whole model is bounded, not
    // only what the file holds.
    void spend(int accessorIndex) {
        const size_t count = entry(model_.accessors, accessorIndex, "accessor").count;
        if (count > ModelLimits::maxElementsRead - elementsRead_)
            throw ModelProblem("reads more than " + std::to_string(ModelLimits::maxElementsRead) +
                               " vertices and indices over all its primitives");
        elementsRead_ += count;
    }

    const tinygltf::Model& model_;
    std::vector<ModelVertex>& out_;
    size_t visits_ = 0;
    size_t primitives_ = 0;
    size_t elementsRead_ = 0;
};

tinygltf::Model parse(const fs::path& file, const std::string& bytes) {
    checkJson(bytes, file.string());
    tinygltf::TinyGLTF loader;
    // The callbacks keep a pointer to this local, so it has to outlive the load calls below. A
    // bare file name has no parent path, and "." stands in for it.
    ModelFolder folder{file.parent_path().empty() ? fs::path(".") : file.parent_path()};
    loader.SetFsCallbacks({&fileExists, &expandNothing, &readBuffer, &writeNothing, &folder});
    loader.SetImageLoader(&skipImage, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::string base = folder.root.string();
    const bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, data,
                                                         static_cast<unsigned>(bytes.size()), base)
                           : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(),
                                                        static_cast<unsigned>(bytes.size()), base);
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' '))
            err.pop_back();
        // The parser's report can run to several lines: the first says what is wrong.
        if (const size_t end = err.find('\n'); end != std::string::npos) err.resize(end);
        throw ModelProblem("is not a usable glTF 2.0 model: " +
                           (err.empty() ? std::string("unknown reason") : err));
    }
    // Tests that the version begins with "2.", so "2.0" and "2.1" pass while "1.0" and "20" do
    // not.
    if (model.asset.version.rfind("2.", 0) != 0)
        throw ModelProblem("is not a usable glTF 2.0 model: its version is \"" + model.asset.version + "\"");
    return model;
}

} // namespace

ModelFile ModelFile::load(const fs::path& file) {
    std::string bytes;
    try {
        bytes = readDataFile(file, ModelLimits::maxFileBytes);
    } catch (const std::bad_alloc&) {
        throw SceneError(file.string(), "", "cannot be read: out of memory");
    }
    return fromBytes(bytes, file);
}

ModelFile ModelFile::fromBytes(const std::string& bytes, const fs::path& file) {
    try {
        const tinygltf::Model model = parse(file, bytes);
        ModelFile out;
        Flattener flattener(model, out.vertices_);
        if (!model.scenes.empty()) {
            const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
            for (int node : entry(model.scenes, scene, "scene").nodes)
                flattener.visit(node, glm::mat4(1.f), 0);
        }
        if (out.vertices_.empty()) throw ModelProblem("holds no triangles");
        out.bounds_ = Bounds::fromMinMax(out.vertices_[0].position, out.vertices_[0].position);
        for (const ModelVertex& v : out.vertices_) {
            out.bounds_.encapsulate(v.position);
            out.translucent_ = out.translucent_ || v.color.a < 1.f;
        }
        return out;
    } catch (const ModelProblem& problem) {
        throw SceneError(file.string(), "", problem.what());
    } catch (const SceneError& error) {
        // The bounded reader names the file and a JSON pointer already.
        throw;
    } catch (const std::exception& error) {
        // Whatever else fails while reading (the file system, memory) is this model's problem too.
        throw SceneError(file.string(), "", std::string("cannot be read: ") + error.what());
    }
}

} // namespace engine
