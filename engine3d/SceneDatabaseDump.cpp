/*
 * Prints a database as text for a person to read: version and environment first, then materials,
 * meshes, the node tree, animations, cameras and lights. Dump sets that order and leaves out the
 * heading of a section that is empty; params and boxes are not printed. Record lines end through
 * EndLine, which also flushes the stream. The tree comes from DumpHierarchy, which finds children
 * by the parent name stored in each record, so the order of the map does not have to follow the
 * tree.
 */
#include "engine3d/SceneDatabase.h"

#include <ostream>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

void Rule(std::ostream& stream) { stream << '\n' << std::string(80, '-') << '\n'; }

void EndLine(std::ostream& stream) { stream << '\n' << std::flush; }

// The top byte is printed last, after the three lower ones from high to low: 0x80FF4020 gives 255
// 64 32 128.
void Colour(std::ostream& stream, uint32_t argb)
{
    stream << ((argb >> 16) & 0xFF) << ' ' << ((argb >> 8) & 0xFF) << ' ' << (argb & 0xFF) << ' ' << (argb >> 24);
}

void DumpMaterials(std::ostream& stream, const CSceneDatabase& database)
{
    Rule(stream);
    stream << "Materials :\n\n";
    struct Word {
        uint32_t flag;
        const char* text;
    };
    // The order of this table is the order of the printed words. A material with several flags
    // gets several words; one with none of them goes straight on to its transparency.
    static constexpr Word kWords[] = {
        {kDbMaterialTile, "tile "},       {kDbMaterialClamp, "clamp "},       {kDbMaterialMirror, "mirror "},
        {kDbMaterialOpacity, "opacity "}, {kDbMaterialAdditive, "additive "}, {kDbMaterialSubtractive, "substractive "},
    };
    for (const auto& [key, material] : database.materials) {
        stream << key << " : " << material.textureName << " ";
        for (const Word& word : kWords)
            if (material.flags & word.flag)
                stream << word.text;
        stream << material.transparency;
        EndLine(stream);
    }
}

void DumpMeshes(std::ostream& stream, const CSceneDatabase& database)
{
    Rule(stream);
    stream << "Meshes :\n\n";
    // The totals are 64 bits wide because a sum of many 32-bit counts can leave the range of an
    // int. They add up the counts stored in the records, not the sizes of the lists.
    int64_t vertices = 0;
    int64_t faces = 0;
    for (const auto& [key, mesh] : database.meshes) {
        stream << key << " : " << mesh.vertexCount << " vertices, " << mesh.faceCount << " faces";
        EndLine(stream);
        vertices += mesh.vertexCount;
        faces += mesh.faceCount;
    }
    EndLine(stream);
    stream << vertices << " vertices, " << faces << " faces";
    EndLine(stream);
}

void DumpAnimations(std::ostream& stream, const CSceneDatabase& database)
{
    Rule(stream);
    stream << "Animations :\n\n";
    for (const auto& [key, animation] : database.animations) {
        // One answer picks the source for all three tracks: the keys, or the plain samples that
        // BakeKeysToSamples leaves in their place. Morph keys have no sampled form and are counted
        // directly.
        const bool tcb = animation.HasTcbKeys();
        stream << key << " : " << animation.frameCount << " frames, "
               << (tcb ? animation.rotationKeys.size() : animation.rotationSamples.size()) << " r, "
               << (tcb ? animation.positionKeys.size() : animation.positionSamples.size()) << " p, "
               << (tcb ? animation.scaleKeys.size() : animation.scaleSamples.size()) << " s, "
               << animation.morphKeys.size() << " m";
        EndLine(stream);
    }
}

void DumpLights(std::ostream& stream, const CSceneDatabase& database)
{
    Rule(stream);
    stream << "Lights :\n\n";
    for (const auto& [key, light] : database.lights) {
        stream << key << " - a : ";
        Colour(stream, light.ambient);
        stream << " - d : ";
        Colour(stream, light.diffuse);
        stream << " - s : ";
        Colour(stream, light.specular);
        EndLine(stream);
    }
}

void DumpNode(std::ostream& stream, const std::string& key, const DbNodeRecord& node, int depth)
{
    for (int i = 0; i < depth; ++i)
        stream << "  ";
    // Bit 0 of type adds the (s) mark; the other bits are not shown.
    stream << key << " : " << node.meshName << ((node.type & 1) ? " (s) " : "") << " : " << node.kindName << " ";
    EndLine(stream);
}

}  // namespace

std::ostream& CSceneDatabase::Dump(std::ostream& stream, const CSceneDatabase& database)
{
    Rule(stream);
    stream << "Environnement :\n\n" << ".db version : " << database.version;
    EndLine(stream);
    EndLine(stream);
    for (const auto& [key, value] : database.environment) {
        stream << key << " : " << value;
        EndLine(stream);
    }
    if (!database.materials.empty())
        DumpMaterials(stream, database);
    if (!database.meshes.empty())
        DumpMeshes(stream, database);
    if (!database.hierarchy.empty()) {
        Rule(stream);
        stream << "Hierarchy :\n\n";
        DumpHierarchy(stream, database, "", 0);
    }
    if (!database.animations.empty())
        DumpAnimations(stream, database);
    if (!database.cameras.empty()) {
        Rule(stream);
        stream << "Cameras :\n\n";
        for (const auto& [key, camera] : database.cameras) {
            stream << key;
            EndLine(stream);
        }
    }
    if (!database.lights.empty())
        DumpLights(stream, database);
    return stream;
}

// Depth first with a stack of its own; a node already on the current path
// is printed but not entered again, so a cycle of parent names ends.
void CSceneDatabase::DumpHierarchy(std::ostream& stream, const CSceneDatabase& database, const std::string& parent,
                                   int depth)
{
    using Node = std::pair<const std::string, DbNodeRecord>;
    std::multimap<std::string, const Node*> children;  // by parent name, in key order
    // Node must be exactly the map's element type. With a non-const first member the loop would
    // bind to a temporary copy, and the stored pointer would dangle.
    for (const Node& node : database.hierarchy)
        children.emplace(node.second.parentName, &node);
    struct Level {
        std::string name;  // the parent whose children are listed
        std::multimap<std::string, const Node*>::const_iterator next;
    };
    std::vector<Level> stack{{parent, children.lower_bound(parent)}};
    std::set<std::string> path{parent};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == children.end() || level.next->first != level.name) {
            // The name has to leave the path before pop_back, which destroys the level that the
            // reference points to.
            path.erase(level.name);
            stack.pop_back();
            continue;
        }
        // The iterator moves on before a child level is pushed, because push_back may reallocate
        // the stack and invalidate level.
        const Node& node = *(level.next++)->second;
        // The first level has a stack size of 1 and so prints at the depth passed in.
        DumpNode(stream, node.first, node.second, depth + int(stack.size()) - 1);
        // Children are looked up by the record's name, while the printed label is the map key. If
        // A and B name each other as parent, a call with parent A prints B, then A below it, and
        // stops there.
        if (path.insert(node.second.name).second)
            stack.push_back({node.second.name, children.lower_bound(node.second.name)});
    }
}
