// The Visualiser's shader sources: one vertex program for the full-screen
// quad and two fragment programs, modes 0 to 3 and modes 4 to 15. They are in
// the legacy syntax (gl_FragColor, no version line); the framework translates
// them for version-3 contexts. Every literal is a float, since the legacy
// language converts nothing implicitly, and smoothstep is our own ss, which
// also gives a falling edge when its first edge is the larger one.

#include "ui/meters/VisualiserCanvas.h"

namespace VisualiserUi
{
namespace
{
// Pasted in front of both fragment programs by joining string literals, so the uniforms and
// helpers stay the same in each. PH is read only by the low modes; a GL linker may drop it from
// the other program, where its location is then -1. ss needs two different edges: ss (0.45, 0.0,
// x) is 1 at x = 0 and falls to 0 at 0.45. h hashes a point to 0..1, n blends the hashes of the
// four surrounding grid corners, and fb sums five layers of n, staying below 0.97. at2 returns 0
// at the origin, where atan is undefined.
#define VIS_SHARED_GLSL                                                                          \
    "uniform vec2 R;\n"                                                                          \
    "uniform float T, BASS, MID, HI, EN, PULSE, PH, TP, INT;\n"                                  \
    "uniform int M;\n"                                                                           \
    "float ss (float a, float b, float x) { float s = clamp ((x - a) / (b - a), 0.0, 1.0);"      \
    " return s * s * (3.0 - 2.0 * s); }\n"                                                       \
    "float h (vec2 p) { return fract (sin (dot (p, vec2 (127.1, 311.7))) * 43758.5453); }\n"     \
    "float n (vec2 p) { vec2 i = floor (p); vec2 f = fract (p); f = f * f * (3.0 - 2.0 * f);"    \
    " return mix (mix (h (i), h (i + vec2 (1.0, 0.0)), f.x),"                                    \
    " mix (h (i + vec2 (0.0, 1.0)), h (i + vec2 (1.0, 1.0)), f.x), f.y); }\n"                    \
    "float fb (vec2 p) { float s = 0.0; float a = 0.5;"                                          \
    " for (int i = 0; i < 5; i++) { s += a * n (p); p = 2.03 * p + vec2 (1.7, 9.2); a *= 0.5; }" \
    " return s; }\n"                                                                             \
    "float at2 (float y, float x) { return abs (x) + abs (y) < 1.0e-9 ? 0.0 : atan (y, x); }\n"

// The corners arrive already in clip space, so no matrix is applied, and the quad has to cover the
// whole viewport. Nothing is handed on to the fragment programs: they find their place from
// gl_FragCoord and R, so R must be the size in pixels of the area really drawn. If the picture is
// drawn at a reduced scale, R has to shrink with it, or the centre moves off the middle.
const char* const vertexSource = "attribute vec2 p;\n"
                                 "void main() { gl_Position = vec4 (p.x, p.y, 0.0, 1.0); }\n";

const char* const lowSource = VIS_SHARED_GLSL R"glsl(
vec3 pal (float x, vec3 o, vec3 a, vec3 f, vec3 ph) { return o + a * cos (6.2831 * (f * x + ph)); }
float wv (vec2 q, float s)
{
    float l = length (q);
    return 0.5 * sin (22.0 * l - 3.0 * s) * exp (-2.0 * l) * (0.4 + BASS * EN) + 0.35 * fb (3.0 * q + 0.25 * s);
}
float ripple (vec2 q) { float d = 14.0 * (length (q) - 1.1 * PH); return 0.6 * PULSE * INT * exp (-d * d); }

vec3 aurora (vec2 uv, float t, float P)
{
    vec2 q = vec2 (fb (1.6 * uv + t), fb (1.6 * uv - t + 3.1));
    vec2 w = vec2 (fb (1.4 * uv + 2.0 * q + vec2 (1.7, 9.2) + 0.6 * t), fb (1.4 * uv + 2.0 * q + vec2 (8.3, 2.8) - 0.4 * t));
    float f = fb (1.2 * uv + 2.5 * w);
    vec3 c = pal (f + 0.15 * MID, vec3 (0.25, 0.18, 0.35), vec3 (0.35, 0.3, 0.4), vec3 (1.0, 0.9, 0.8), vec3 (0.55, 0.35, 0.15));
    c *= 0.35 + 1.2 * f * f + 0.6 * BASS * EN;
    c += vec3 (0.9, 0.55, 0.3) * pow (f, 6.0) * (1.0 + 2.0 * BASS);
    c *= 1.0 + 0.9 * P;
    c += 0.35 * P * vec3 (1.0, 0.7, 0.4) * exp (-2.5 * length (uv));
    return c * (1.0 - 0.55 * dot (uv, uv));
}

vec3 nebula (vec2 uv, float t, float P)
{
    float a = 0.0;
    for (int i = 0; i < 3; i++)
    {
        float fi = float (i);
        vec2 p = (1.5 + 0.7 * fi) * uv;
        float angle = 6.28 * fb (p + (0.6 + 0.2 * fi) * t);
        p += 0.25 * vec2 (cos (angle), sin (angle));
        a += pow (fb (3.0 * p + t), 4.0 + 2.0 * fi) * (1.2 - 0.25 * fi);
    }
    vec2 g = 55.0 * uv;
    float s = h (floor (g));
    float star = step (0.985, s) * ss (0.45, 0.0, length (fract (g) - 0.5)) * (0.5 + 0.5 * sin (3.0 * T + 40.0 * s)) * (0.6 + HI);
    float r = length (uv);
    vec3 c = mix (vec3 (0.02, 0.01, 0.05), vec3 (0.35, 0.2, 0.7), a) + vec3 (0.95, 0.6, 0.85) * a * a * a * (1.0 + 1.5 * BASS * EN)
             + vec3 (0.6, 0.85, 1.0) * star + 0.25 * BASS * EN * vec3 (0.5, 0.3, 0.9) * exp (-3.0 * r);
    float e = 9.0 * (r - 0.9 * PH);
    float burst = P * exp (-e * e);
    c += 0.8 * burst * vec3 (0.95, 0.7, 1.0) + 0.3 * P * vec3 (0.6, 0.4, 1.0) * exp (-4.0 * r);
    return c * (1.0 - 0.4 * dot (uv, uv));
}

vec3 liquid (vec2 uv)
{
    vec2 dx = vec2 (0.004, 0.0), dy = vec2 (0.0, 0.004);
    float w = wv (uv, T) + 0.05 * MID * sin (8.0 * at2 (uv.y, uv.x) + T) + ripple (uv);
    float wx = wv (uv + dx, T) + ripple (uv + dx);
    float wy = wv (uv + dy, T) + ripple (uv + dy);
    vec3 nn = normalize (vec3 (14.0 * (w - wx), 14.0 * (w - wy), 1.0));
    vec3 L = normalize (vec3 (-0.4, 0.5, 0.8));
    float sp = pow (max (dot (reflect (-L, nn), vec3 (0.0, 0.0, 1.0)), 0.0), 40.0);
    float df = max (dot (nn, L), 0.0);
    float rim = 1.0 - nn.z;
    vec3 c = vec3 (0.04, 0.05, 0.07) + vec3 (0.12, 0.16, 0.22) * df + vec3 (0.85, 0.9, 1.0) * sp * (1.0 + HI)
             + 0.8 * MID * vec3 (0.9, 0.6, 0.3) * rim * rim;
    return c * (1.0 - 0.35 * dot (uv, uv));
}

vec3 tunnel (vec2 uv, float P)
{
    float d = length (uv) + 0.001;
    float a = abs (mod (at2 (uv.y, uv.x), 6.2831 / 6.0) - 3.1416 / 6.0);
    vec2 p = vec2 (a, 0.35 / d + 0.6 * TP + 0.15 * BASS * EN);
    float ring = 0.9 * ss (0.45, 0.5, abs (fract (1.5 * p.y) - 0.5));
    float pattern = fb (vec2 (2.0 * cos (3.0 * p.x), 2.0 * p.y));
    vec3 c = pal (0.15 * p.y + 0.3 * pattern, vec3 (0.4, 0.3, 0.35), vec3 (0.4, 0.3, 0.3), vec3 (1.0), vec3 (0.0, 0.15, 0.3))
             * (0.8 * pattern + 0.6 * ring);
    c *= ss (0.0, 0.35, d) * (1.0 + 0.8 * BASS * EN);
    c += vec3 (1.0, 0.8, 0.6) * exp (-9.0 * d) * (0.6 + BASS * EN);
    return c * (1.0 + 0.8 * P);
}

void main()
{
    vec2 uv = (gl_FragCoord.xy - 0.5 * R) / R.y;
    float t = 0.25 * TP;
    float P = PULSE * INT;
    vec3 c;
    if (M == 0)
        c = aurora (uv, t, P);
    else if (M == 1)
        c = nebula (uv, t, P);
    else if (M == 2)
        c = liquid (uv);
    else
        c = tunnel (uv, P);
    gl_FragColor = vec4 (pow (max (c, vec3 (0.0)), vec3 (0.9)), 1.0);
}
)glsl";

// Particles keep no state between frames. In mode 7 the whole part of phase seeds a particle's
// path and the fraction is its age: for particle 0, T = 10 gives 4.5, seed 4 and half its life
// gone. Mode 13 does the same for its bursts. The small constants added to the squared distances
// cap each glow, in mode 7 at 0.0016 / 0.0006, about 2.7, instead of dividing by zero. Mode 6
// leaves its loop once z is further than 4 from the origin; a count of 48 means it never did, and
// that point gets the dark inner colour.
const char* const highSource = VIS_SHARED_GLSL R"glsl(
vec3 hsv (float hue, float sat, float val)
{
    vec3 k = clamp (abs (mod (6.0 * hue + vec3 (0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    return val * mix (vec3 (1.0), k, sat);
}
float spectrumAt (float f)
{
    float m = 3.5 * (f - 0.4), q = 3.5 * (f - 0.8);
    return BASS * exp (-5.0 * f) + 0.7 * MID * exp (-m * m) + 0.7 * HI * exp (-q * q);
}

void main()
{
    vec2 uv = (gl_FragCoord.xy - 0.5 * R) / R.y;
    float t = 0.25 * TP;
    float P = PULSE * INT;
    float bs = BASS * EN, md = MID * EN, hi = HI * EN;
    float r = length (uv), ang = at2 (uv.y, uv.x);
    vec3 c = vec3 (0.0);
    if (M == 4)
    {
        vec2 p = 3.2 * uv;
        float k = 1.0 + 0.5 * P + 0.5 * bs;
        float s = sin (k * p.x + 4.0 * t) + sin (1.3 * k * p.y - 5.0 * t) + sin (0.7 * (p.x + p.y) + 3.0 * t)
                  + sin (2.5 * k * length (p - vec2 (1.5 * sin (t), 1.5 * cos (0.8 * t))) - 6.0 * t + 3.0 * md);
        c = hsv (fract (0.11 * s + 0.15 * t + 0.3 * hi), 0.85, 0.5 + 0.2 * sin (1.5 * s) + 0.25 * P + 0.2 * bs);
        c *= 1.0 - 0.45 * dot (uv, uv);
    }
    else if (M == 5)
    {
        float seg = 6.2831 / 10.0;
        float a = abs (mod (ang + 0.3 * t, seg) - 0.5 * seg);
        vec2 q = r * vec2 (cos (a), sin (a));
        float f = fb (3.0 * q + vec2 (0.6 * t, -0.4 * t) + bs);
        float g = fb (6.0 * q - 0.5 * t + 2.0 * f);
        c = hsv (fract (0.8 * f + 0.5 * g + 0.1 * t + 0.2 * hi), 0.8, 0.2 + 0.8 * g) + vec3 (1.0, 0.8, 0.6) * pow (g, 5.0) * (0.5 + bs);
        c *= 1.0 + 0.8 * P;
        c *= ss (1.3, 0.1, r);
    }
    else if (M == 6)
    {
        vec2 z = (1.7 - 0.45 * sin (0.5 * t)) * uv;
        vec2 k = vec2 (-0.8 + 0.1 * sin (0.6 * t) + 0.03 * bs, 0.156 + 0.08 * cos (0.5 * t) + 0.02 * md);
        float count = 0.0;
        for (int i = 0; i < 48; i++)
        {
            if (dot (z, z) > 16.0)
                break;
            z = vec2 (z.x * z.x - z.y * z.y, 2.0 * z.x * z.y) + k;
            count += 1.0;
        }
        if (count >= 48.0)
            c = vec3 (0.02, 0.01, 0.06);
        else
        {
            float f = count / 48.0;
            c = hsv (fract (2.5 * f + 0.1 * t + 0.3 * hi), 0.85, 0.25 + 0.9 * sqrt (f));
        }
        c *= 1.0 + 0.7 * P;
    }
    else if (M == 7)
    {
        c = vec3 (0.01, 0.01, 0.04) + vec3 (0.02, 0.01, 0.05) * (0.5 - uv.y);
        for (int i = 0; i < 48; i++)
        {
            float fi = float (i);
            float phase = 0.45 * T + 0.0731 * fi;
            float life = fract (phase);
            float s1 = h (vec2 (fi, floor (phase)));
            float s2 = h (vec2 (91.0 * s1, fi));
            vec2 v = vec2 ((s1 - 0.5) * (0.9 + 0.8 * md), 0.95 + s2 * (0.55 + 0.9 * bs + 0.5 * P));
            vec2 pos = vec2 (0.0, -0.46) + life * v + vec2 (0.0, -1.35 * life * life);
            vec2 e = uv - pos;
            c += hsv (fract (0.5 * s1 + 0.15 * t + 0.55), 0.7, 1.0) * 0.0016 / (dot (e, e) + 0.0006) * (1.0 - life);
        }
        c += vec3 (0.4, 0.5, 1.0) * exp (-6.0 * length (uv - vec2 (0.0, -0.5))) * (0.3 + bs);
    }
    else if (M == 8)
    {
        float cell = 96.0 * fract (ang / 6.2831 + 0.5);
        float idx = floor (cell);
        float f = abs (idx / 48.0 - 1.0);
        float v = spectrumAt (f) * (0.55 + 0.45 * n (vec2 (0.7 * idx, 3.0 * T)));
        float r0 = 0.24 + 0.03 * P;
        float len = 0.02 + 0.42 * v * EN;
        float shape = ss (0.0, 0.12, fract (cell)) * ss (1.0, 0.88, fract (cell));
        float on = step (r0, r) * step (r, r0 + len) * shape;
        c = on * hsv (fract (0.55 + 0.6 * idx / 96.0 + 0.1 * t), 0.8, 0.4 + 0.6 * ss (r0, r0 + len, r));
        c += hsv (fract (0.2 * t), 0.6, 1.0) * ss (0.012, 0.0, abs (r - 0.9 * r0 - 0.02 * bs));
        c += vec3 (0.2, 0.3, 0.6) * exp (-4.0 * r) * (0.2 + bs);
    }
    else if (M == 9)
    {
        c = vec3 (0.01, 0.01, 0.035);
        for (int i = 0; i < 7; i++)
        {
            float fi = float (i);
            float x = (2.5 + 0.5 * fi) * uv.x;
            float y = (0.05 + 0.18 * bs) * sin (2.0 * x + (1.0 + 0.2 * fi) * t + fi) + (0.02 + 0.07 * md) * sin (5.0 * x - 2.0 * t + 2.0 * fi)
                      + 0.015 * (hi + 0.2) * sin (13.0 * x + 4.0 * t) + 0.045 * (fi - 3.0) * (1.0 + P);
            c += 0.55 * hsv (fract (0.12 * fi + 0.1 * t + 0.55), 0.8, 1.0) * 0.0035 / (abs (uv.y - y) + 0.004);
        }
        c *= 1.0 + 0.4 * P;
    }
    else if (M == 10)
    {
        c = vec3 (0.0, 0.0, 0.02);
        vec2 dir = uv / (r + 0.0001);
        for (int i = 0; i < 6; i++)
        {
            float fi = float (i);
            float z = fract (fi / 6.0 + 0.08 * TP);
            float scale = mix (16.0, 1.8, z);
            vec2 g = scale * uv + vec2 (17.3 * fi, 5.1 * fi);
            vec2 cell = floor (g);
            vec2 o = 0.7 * (vec2 (h (cell), h (cell + 7.7)) - 0.5);
            vec2 e = fract (g) - 0.5 - o;
            float streak = length (vec2 (0.25 * dot (e, dir) / (0.3 + z * (0.6 + 2.0 * bs)), dot (e, vec2 (-dir.y, dir.x))));
            float star = 1.6 * z * z * ss (0.07, 0.0, streak);
            c += hsv (fract (0.55 + 0.3 * h (cell) + 0.2 * hi), 0.35, 1.0) * star;
        }
        c += 0.25 * P * vec3 (0.5, 0.6, 1.0) * exp (-3.0 * r);
    }
    else if (M == 11)
    {
        float f = 0.0;
        for (int i = 0; i < 7; i++)
        {
            float fi = float (i);
            vec2 centre = vec2 (0.55 * sin (0.7 * t + 1.9 * fi), 0.4 * cos (0.5 * t + 2.3 * fi + sin (0.2 * t)));
            float radius = 0.11 + 0.025 * sin (T + fi) + 0.04 * bs;
            if (i == 3)
                radius += 0.03 * md;
            vec2 e = uv - centre;
            f += radius * radius / (dot (e, e) + 0.0005);
        }
        vec3 background = mix (vec3 (0.12, 0.02, 0.14), vec3 (0.02, 0.01, 0.1), uv.y + 0.5);
        vec3 lava = hsv (fract (0.02 + 0.06 * f + 0.1 * hi), 0.85, 0.9) * (0.8 + 0.25 * P);
        c = background + 0.5 * vec3 (0.4, 0.1, 0.3) * ss (0.4, 0.95, f);
        c = mix (c, lava, ss (0.95, 1.1, f));
        c += 0.35 * vec3 (1.0, 0.8, 0.5) * ss (1.1, 2.2, f);
    }
    else if (M == 12)
    {
        float y = uv.y + 0.02;
        if (y > 0.0)
        {
            c = mix (vec3 (0.65, 0.07, 0.42), vec3 (0.08, 0.0, 0.18), clamp (2.2 * y, 0.0, 1.0));
            vec2 s = uv - vec2 (0.0, 0.2);
            float disc = ss (0.0, -0.01, length (s) - (0.26 + 0.02 * bs));
            float stripes = mix (1.0, step (0.0, sin (60.0 * uv.y + 80.0 * uv.y * uv.y)), ss (0.2, -0.05, s.y));
            c = mix (c, mix (vec3 (1.0, 0.25, 0.55), vec3 (1.0, 0.9, 0.35), clamp (2.0 * s.y + 0.6, 0.0, 1.0)), disc * stripes);
            c += 0.5 * vec3 (0.9, 0.2, 0.8) * exp (-14.0 * y);
            float column = floor (28.0 * abs (uv.x));
            float height = 0.12 * EN * spectrumAt (column / 28.0);
            if (y <= height && fract (28.0 * uv.x) >= 0.5)
                c += 0.9 * vec3 (0.5, 0.9, 1.0);
        }
        else
        {
            float z = 0.35 / max (-y, 1.0e-4);
            float x = 2.2 * z * uv.x;
            float lines = ss (0.0, 0.03 + 0.004 * z, abs (fract (x) - 0.5) - 0.465);
            float cross = ss (0.0, 0.03, abs (fract (0.8 * z + 0.35 * TP) - 0.5) - 0.465);
            float line = max (lines, cross) * clamp (1.2 / z + 0.15, 0.0, 1.0);
            c = vec3 (0.03, 0.0, 0.08) + mix (vec3 (1.0, 0.1, 0.8), vec3 (0.1, 0.9, 1.0), clamp (0.15 * z, 0.0, 1.0)) * line * (0.8 + 0.7 * P + 0.5 * bs)
                + 0.5 * vec3 (0.8, 0.1, 0.5) * exp (12.0 * y);
        }
    }
    else if (M == 13)
    {
        c = vec3 (0.0, 0.0, 0.02) + vec3 (0.01, 0.0, 0.03) * (0.5 - uv.y);
        for (int b = 0; b < 4; b++)
        {
            float fbi = float (b);
            float phase = 0.42 * T + 0.25 * fbi;
            float age = fract (phase);
            float seed = floor (phase) + 7.0 * fbi;
            vec2 centre = vec2 (1.3 * (h (vec2 (seed, 1.3)) - 0.5), 0.5 * h (vec2 (seed, 8.1)) - 0.05);
            float hue = h (vec2 (seed, 3.7));
            float speed = 0.3 + 0.22 * (bs + 0.6 * P);
            float fade = (1.0 - age) * (1.0 - age);
            for (int j = 0; j < 22; j++)
            {
                float fj = float (j);
                float angle = 6.2831 * fj / 22.0 + seed;
                vec2 pos = centre + vec2 (cos (angle), sin (angle)) * speed * (1.0 - exp (-4.0 * age)) * (0.7 + 0.3 * h (vec2 (fj, seed)))
                           + vec2 (0.0, -0.22 * age * age);
                vec2 e = uv - pos;
                c += hsv (fract (hue + 0.01 * fj), 0.7, 1.0) * 0.0009 / (dot (e, e) + 0.00025) * fade;
            }
        }
    }
    else if (M == 14)
    {
        c = mix (vec3 (0.95, 0.5, 0.3), vec3 (0.04, 0.1, 0.3), clamp (1.6 * uv.y + 0.2, 0.0, 1.0));
        float d = length (uv - vec2 (0.15, 0.08));
        c += vec3 (1.0, 0.8, 0.5) * ss (0.12, 0.1, d) + 0.4 * vec3 (0.9, 0.4, 0.2) * exp (-5.0 * d);
        for (int i = 0; i < 7; i++)
        {
            float fi = float (i);
            float base = -0.02 - 0.085 * fi;
            float wave = (0.015 + 0.03 * bs + 0.005 * fi) * sin ((3.0 + 0.8 * fi) * uv.x + (1.0 + 0.3 * fi) * t + fi)
                         + (0.004 + 0.012 * hi) * sin (11.0 * uv.x - 2.0 * t + 3.0 * fi) + 0.02 * P * sin (5.0 * uv.x + fi);
            float edge = uv.y - (base + wave);
            float sx = uv.x - 0.15;
            vec3 layer = mix (vec3 (0.08, 0.3, 0.45), vec3 (0.01, 0.05, 0.12), fi / 7.0) + 0.25 * (1.0 - fi / 7.0) * vec3 (1.0, 0.6, 0.4) * exp (-12.0 * sx * sx);
            c = mix (c, layer, ss (0.004, 0.0, edge));
            c += 0.35 * vec3 (0.8, 0.9, 1.0) * ss (0.012, 0.0, abs (edge));
        }
    }
    else
    {
        float seg = 6.2831 / 12.0;
        float a = abs (mod (ang + 0.25 * t, seg) - 0.5 * seg);
        vec2 q = r * vec2 (cos (a), sin (a));
        float acc = 0.0;
        for (int i = 0; i < 6; i++)
        {
            float fi = float (i);
            float radius = 0.08 + 0.12 * fi + 0.02 * fi * bs;
            vec2 centre = vec2 (radius, 0.04 * sin (0.8 * T + fi));
            float d = length (q - centre);
            acc += (1.0 - 0.08 * fi) * ss (0.045 + 0.03 * md + 0.02 * P, 0.0, abs (d - 0.045 - 0.02 * hi)) + 0.4 * ss (0.012, 0.0, abs (r - 1.1 * radius));
        }
        c = hsv (fract (0.9 * r + 0.15 * t + 0.1 * acc), 0.75, 0.15 + 0.95 * clamp (acc, 0.0, 1.0)) + vec3 (1.0, 0.8, 0.6) * exp (-6.0 * r) * (0.25 + 0.8 * bs);
        c *= 1.0 + 0.5 * P;
    }
    c *= 1.0 - 0.25 * dot (uv, uv);
    gl_FragColor = vec4 (pow (max (c, vec3 (0.0)), vec3 (0.9)), 1.0);
}
)glsl";
#undef VIS_SHARED_GLSL
} // namespace

// The three getters return pointers to string literals, which live as long as the program does, so
// a caller may keep them across contexts and must not free them. The attribute is named p, and the
// code that sets up the quad has to look it up by that name.
const char* quadVertexSource() { return vertexSource; }
// For M from 0 to 3. The last branch has no test of its own, so any other value, such as 4, draws
// the tunnel of mode 3 here; the caller has to change programs together with the mode.
const char* lowModesFragmentSource() { return lowSource; }
// For M from 4 to 15; the final else takes whatever is left, so M = 0 would show mode 15 here, and
// a new mode needs its own branch ahead of that else. The bars of modes 8 and 12 are not the
// measured bands, which no uniform carries: spectrumAt shapes a curve out of the three broad
// levels. At f = 0.4 it gives 0.7 * MID plus about 0.14 * BASS and 0.1 * HI. Mode 13 adds up 88
// glows for each pixel, so its cost grows quickly with the area drawn.
const char* highModesFragmentSource() { return highSource; }
} // namespace VisualiserUi
