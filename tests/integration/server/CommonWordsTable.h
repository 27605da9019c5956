#pragma once
// Thirty everyday words and the Chinese equivalents a learner expects to see first.
// The table was written down before the ranking of equivalents was tuned, and it
// must not be changed to fit the ranking: it measures it.

#include <string_view>
#include <vector>

namespace lexora::test {

struct CommonWord {
    std::string_view english;
    std::vector<std::string_view> acceptedFirst;  // any of these counts as right
};

inline const std::vector<CommonWord>& CommonWords()
{
    static const std::vector<CommonWord> words = {
        {"apple", {"苹果"}},
        {"computer", {"计算机", "电脑"}},
        {"dictionary", {"词典", "字典", "辞典"}},
        {"teacher", {"老师", "教师"}},
        {"happy", {"高兴", "快乐", "幸福"}},
        {"learn", {"学习", "学"}},
        {"water", {"水"}},
        {"book", {"书", "书籍"}},
        {"dog", {"狗"}},
        {"cat", {"猫"}},
        {"house", {"房子", "房屋", "住宅"}},
        {"school", {"学校"}},
        {"friend", {"朋友"}},
        {"eat", {"吃"}},
        {"run", {"跑", "奔跑", "跑步"}},
        {"beautiful", {"美丽", "漂亮", "美"}},
        {"city", {"城市"}},
        {"car", {"汽车", "车", "轿车"}},
        {"money", {"钱", "金钱"}},
        {"music", {"音乐"}},
        {"flower", {"花", "花朵"}},
        {"student", {"学生"}},
        {"red", {"红", "红色"}},
        {"sleep", {"睡觉", "睡", "睡眠"}},
        {"big", {"大"}},
        {"mother", {"母亲", "妈妈"}},
        {"time", {"时间"}},
        {"language", {"语言"}},
        {"write", {"写", "书写"}},
        {"question", {"问题"}},
    };
    return words;
}

}  // namespace lexora::test
