/*
 * Fills a CLight from a database record and computes its strength at a distance. FromDbLight
 * translates the record's flags into the kind word, which Attenuation reads to choose between
 * range formulas and a polynomial divisor. The attenuation fields are therefore distances in range
 * mode and coefficients otherwise.
 */
#include "engine3d/Light.h"

#include <algorithm>
#include <cmath>

namespace {

// Bits of the file's light flags.
constexpr uint32_t kFileKindBits = 0x1F;
constexpr uint32_t kFileKeptBit = 0x40;
constexpr uint32_t kFileConstant = 0x100;
constexpr uint32_t kFileConstantLinear = 0x200;
constexpr uint32_t kFileConstantQuadratic = 0x400;
constexpr uint32_t kFileRangeMode = 0x10000000;
constexpr uint32_t kKindKeptBit = 0x100;
constexpr float kConeExponent = 4.0f;

}  // namespace

void CLight::FromDbLight(const DbLightRecord& record, CLight& light)
{
    light.name = record.name;
    const uint32_t flags = record.flags;
    // The linear and quadratic flags bring the constant bit with them: flags 0x210 become kind
    // 0x3010.
    light.kind = (flags & kFileKindBits) | (flags & kFileConstant ? kConstantAttenuation : 0) |
                 (flags & kFileKeptBit ? kKindKeptBit : 0) | (flags & kFileRangeMode ? kRangeMode : 0) |
                 (flags & kFileConstantLinear ? kConstantAttenuation | kLinearAttenuation : 0) |
                 (flags & kFileConstantQuadratic ? kConstantAttenuation | kQuadraticAttenuation : 0);
    light.ambient = CColor::FromARGB(record.ambient);
    // Intensity is folded into the diffuse colour alone, and so reaches ShadowIntensity through
    // it.
    light.diffuse = CColor::FromARGB(record.diffuse) * record.intensity;
    light.specular = CColor::FromARGB(record.specular);
    if (record.attenuation0 > 0.0f)
        light.attenuation0 = record.attenuation0;
    if (record.attenuation1 >= 0.0f)
        light.attenuation1 = record.attenuation1;
    if (record.attenuation2 >= 0.0f)
        light.attenuation2 = record.attenuation2;
    light.coneExponent = kConeExponent;
    light.coneAngle = record.coneAngle;
    light.coneCos = std::cos(record.coneAngle);
    light.node.SetRotation(CFrame::Root(), record.rotation);
    light.node.SetPosition(CFrame::Root(), record.position);
}

float CLight::Attenuation(const CLight& light, float distance)
{
    if (light.kind & kRangeMode) {
        if ((light.kind & kPoint) && distance < light.attenuation1) {
            if (distance <= light.attenuation0)
                return 1.0f;
            // A smooth step from 1 down to 0: with ranges 10 and 20, distance 12.5 gives t = 0.25
            // and a factor of 0.84375. The tests above keep the divisor positive.
            const float t = (distance - light.attenuation0) / (light.attenuation1 - light.attenuation0);
            return 1.0f - t * t * (3.0f - 2.0f * t);
        }
        if ((light.kind & kSpot) && distance < light.attenuation1)
            return 1.0f - distance / light.attenuation1;
        // Reached from the outer range onwards, and at any distance by kinds that are neither
        // point nor spot.
        return 0.0f;
    }
    if (!(light.kind & (kConstantAttenuation | kLinearAttenuation | kQuadraticAttenuation)))
        return 1.0f;
    float denominator = light.attenuation0;
    if (light.kind & kLinearAttenuation)
        denominator += distance * light.attenuation1;
    if (light.kind & kQuadraticAttenuation)
        denominator += distance * distance * light.attenuation2;
    return 1.0f / denominator;
}

float CLight::ShadowIntensity(const CLight& light, float distance)
{
    const CColor& c = light.diffuse;
    const float brightest = std::max({c.r, c.g, c.b});
    const float darkest = std::min({c.r, c.g, c.b});
    // A diffuse colour of (1, 0.5, 0.2) contributes 0.6; the middle component has no influence.
    return Attenuation(light, distance) * (brightest + darkest) / 2.0f;
}
