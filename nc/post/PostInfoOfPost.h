#pragma once
// The operations' view of a loaded post-processor (cam/ops/OperationServices.h):
// its "Omit_Z" and "LPJ_Post" switches, the lathe home position, the post
// name and the last digit of its axis words, read from the post each time
// they are asked for, so a post loaded later is seen at once.

#include "cam/ops/OperationServices.h"
#include "nc/post/PostProcessor.h"
#include "nc/post/PstFormat.h"

#include <algorithm>
#include <cmath>

class TPostInfoOfPost : public TPostInfo {
public:
    explicit TPostInfoOfPost(const TPostProcessor& post) : m_Post(post) {}

    bool OmitZ() const override { return m_Post.OmitZ; }
    bool LPJPost() const override { return m_Post.LPJPost; }
    double HomeX() const override { return m_Post.HomeX; }
    double HomeZ() const override { return m_Post.HomeZ; }
    std::string PostName() const override { return m_Post.PostName; }
    double LastDigit() const override
    {
        // Scaled up, a drawing unit is written with more digits.
        const double scale = m_Post.ScaleActive ? std::max(std::fabs(m_Post.XScale), std::fabs(m_Post.YScale)) : 1.0;
        return scale > 0.0 ? PstLastDigit(m_Post.AxisFormat) / scale : 0.0;
    }

private:
    const TPostProcessor& m_Post;
};
