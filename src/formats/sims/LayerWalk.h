// The layer of the current cycle in a list file: every `per_layer` cycle
// markers start the next layer; ions before the first marker are in layer -1.
#pragma once

class CLayerWalk {
public:
    explicit CLayerWalk(int per_layer) : m_per_layer(per_layer) {}
    void Marker()
    {
        if (m_cycle == 0)
            ++m_layer;
        m_cycle = (m_cycle + 1) % m_per_layer;
    }
    long long Layer() const { return m_layer; }

private:
    int m_per_layer;
    long long m_layer = -1;
    int m_cycle = 0;
};
