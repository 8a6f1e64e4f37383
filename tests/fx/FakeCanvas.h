/*
 * Stands in for the renderer behind ParticleCanvas. Shader and blend calls only update its current
 * state, and each instanced draw is copied into a Draw record stamped with the shader and blend
 * mode in force at that moment, so tests can inspect what was drawn and in what state. drawingArea
 * hands back area and succeeds only when its width is positive.
 */
#pragma once
// A particle canvas that records what the particle system asks of the renderer.
#include <cstdint>
#include <vector>

#include "fx/ParticleSystem.h"

namespace drav::fx::test {

class FakeCanvas : public ParticleCanvas {
public:
    struct Draw {
        SpriteDef sprite;
        std::int32_t blendMode = 0;
        std::uint32_t shader = 0;
        std::vector<float> matrices;  // 16 per instance
        std::vector<Color32> colours;
        int count() const { return int(colours.size()); }
    };

    std::uint32_t currentShader() const override { return shader; }
    void useShader(std::uint32_t id) override {
        shader = id;
        shaderChanges.push_back(id);
    }
    void setBlendMode(std::int32_t mode) override { blend = mode; }
    void drawSpritesInstanced(const SpriteDef& sprite, int count, const float* m, const Color32* c) override {
        Draw d;
        d.sprite = sprite;
        d.blendMode = blend;
        d.shader = shader;
        // The particle system passes count matrices of 16 floats each, so count * 16 floats are
        // copied.
        d.matrices.assign(m, m + std::size_t(count) * 16);
        d.colours.assign(c, c + count);
        draws.push_back(std::move(d));
    }

    bool drawingArea(vec2& size) const override {
        size = area;
        return area.x > 0.0f;
    }

    vec2 area;  // the target's size; 0: unknown
    std::uint32_t shader = 0x1234u;
    std::int32_t blend = 0;
    std::vector<std::uint32_t> shaderChanges;
    std::vector<Draw> draws;
};

}  // namespace drav::fx::test
