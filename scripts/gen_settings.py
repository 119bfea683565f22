#!/usr/bin/env python3
"""Writes Resources/settings.plist, the game's data: tables, prices, texts and
scripts. The numbers follow a few formulas so that the economy stays
consistent; the texts are ours.

Run it after changing a table here, then run scripts/gen_resources.py (the
fonts are made from the characters that these texts use).
"""
import os
import plistlib
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "Resources", "settings.plist")

# --- girls -----------------------------------------------------------------
# (group, level-1 name = the food, level 2, level 3, level 4, class item,
#  level texts 1..4). Level-1 names stay short: the class dialogs format them
#  into 99-byte texts.
CLASSES = [
    ("おにぎりっ娘", "おにぎり", "むすび", "恋するむすび", "花嫁むすび", "特選のり",
     "炊きたての、ほかほかおにぎり。\n装置に入れたら…？",
     "ごはん粒みたいに、まっしろな笑顔。",
     "のりの香りで、妄想がふくらむ。",
     "ずっといっしょに、いてくれる？"),
    ("たまごっ娘", "たまごやき", "たまき", "ふわとろたまき", "お嫁さんたまき", "だし醤油",
     "甘くてふわふわのたまごやき。\nお弁当の人気者。",
     "ちょっぴり甘えんぼうな女の子。",
     "とろける笑顔に、胸がきゅん。",
     "毎朝お弁当、つくってあげるね。"),
    ("プリンっ娘", "プリン", "ぷりむ", "ぷるぷるぷりむ", "天使ぷりむ", "カラメルソース",
     "つるんとなめらかなプリン。\nカラメルがほろにが。",
     "ぷるぷる揺れる、元気な子。",
     "ほろにがい恋の予感…？",
     "甘いだけじゃないのが、恋なんだよ。"),
    ("いちごっ娘", "いちご", "いちか", "甘酸っぱいいちか", "いちか姫", "練乳",
     "真っ赤に熟れたいちご。\nつやつやでかわいい。",
     "ほっぺが真っ赤な照れ屋さん。",
     "甘酸っぱい気持ちが止まらない。",
     "あなただけのお姫様になってあげる。"),
    ("メロンパンっ娘", "メロンパン", "めろん", "さくさくめろん", "聖女めろん", "メロンシロップ",
     "さくさく皮のメロンパン。\n焼きたてのいい匂い。",
     "いつでも明るい、ひなたの子。",
     "さくさくの笑い声が心地いい。",
     "焼きたての幸せ、わけてあげる。"),
    ("たいやきっ娘", "たいやき", "あんこ", "しっぽまであんこ", "あんこ様", "つぶあん",
     "しっぽまであんこのたいやき。\n頭から食べる派？",
     "元気いっぱい、泳ぎまわる子。",
     "中身まで甘くて、とろけそう。",
     "あなたの心に、あんこをつめちゃう。"),
    ("ドーナツっ娘", "ドーナツ", "りんね", "まあるいりんね", "女神りんね", "チョコがけ",
     "まあるいドーナツ。\n穴のむこうに何が見える？",
     "くるくる回る、気まぐれな子。",
     "まあるい気持ちでつつまれる。",
     "ふたりの毎日は、ずっとまあるいよ。"),
    ("オムライスっ娘", "オムライス", "ひなた", "ケチャップひなた", "ひなた奥様", "デミグラスソース",
     "ふわふわたまごのオムライス。\nケチャップでなに描く？",
     "ふわふわのオムレツみたいな子。",
     "ケチャップでハートを描いてくれた。",
     "今日のごはんも、愛情たっぷりだよ。"),
    ("ケーキっ娘", "ショートケーキ", "くりむ", "ふんわりくりむ", "くりむ女王", "生クリーム",
     "いちごがのったショートケーキ。\nお祝いの日の主役。",
     "ふわふわクリームの、おしとやかな子。",
     "ふんわり甘い夢を見ちゃう。",
     "毎日が、お祝いの日になるね。"),
    ("ラーメンっ娘", "ラーメン", "めんま", "こってりめんま", "めんま大将", "煮たまご",
     "湯気の立つラーメン。\nスープまで飲みほしたい。",
     "熱いハートの、まっすぐな子。",
     "こってり濃いめの恋心。",
     "替え玉みたいに、何度でも好きになる。"),
    ("おすしっ娘", "おすし", "さくら", "とろけるさくら", "さくら若女将", "わさび",
     "ぴかぴかのおすし。\nネタはなにが好き？",
     "しゃきっと背すじの、りりしい子。",
     "とろける笑顔に、わさびが効く。",
     "ずっと、あなたの隣のお席で。"),
    ("ステーキっ娘", "ステーキ", "ロゼ", "ジューシーロゼ", "ロゼ女帝", "ガーリックバター",
     "じゅうじゅう焼けたステーキ。\n焼き加減はミディアムで。",
     "情熱的で、ちょっぴり強気な子。",
     "あつあつの視線にとろけそう。",
     "あなたの心、レアのままいただくわ。"),
]

LEVEL_FACTORS = {"2": 2, "3": 3, "4": 5}  # shown as whole numbers
UNLOCKS = {2: 1, 3: 10, 4: 25}           # girls owned before a level is offered
POINTS = {1: 0, 2: 5, 3: 15, 4: 30}


def base_price(n):
    """Price in love of the first girl of class n (1..12)."""
    return 100 * 10 ** (n - 1)


def level_price(n, level):
    if level == 1:
        return base_price(n)
    if n == 1 and level == 2:
        # The tutorial's first evolution is paid from what the tutorial leaves
        # the player: 150 - 100 for the first girl + 15 taps of 1.
        return 60
    return base_price(n) * 10 ** (level - 1)


def classes_section():
    sec = {
        "heading01": "彼女たちの進化",
        "heading02": "プルマベッチ装置の強化",
        "head_left": "%s：%d人%s",
        "head_right": "%s/秒",
        "dialog_text1": "価格：%s",
        "dialog_text2": "いっしょに暮らしている数：%d人",
        # One line: the level dialog puts it a line below the price.
        "dialog_text3": "%sの愛が%d倍！%sアップ",
        "dialog_text4": "%sを%sお迎えすると\n進化できるよ！",
        "unknow": "？？？",
        "mag": dict(LEVEL_FACTORS),
    }
    for n, row in enumerate(CLASSES, start=1):
        group, names, texts = row[0], row[1:5], row[6:10]
        entry = {"group": group, "fecundity": 10 ** (n - 1)}
        for level in range(1, 5):
            lv = {
                "name": names[level - 1],
                "release": str(level_price(n, level)),
                "price": POINTS[level],
                "dialog_text": texts[level - 1],
            }
            if level in UNLOCKS:
                lv["unlock"] = UNLOCKS[level]
            entry[str(level)] = lv
        sec[str(n)] = entry
    return sec


# --- production device -------------------------------------------------------
PRODUCTION = [
    # value per tap, taps before it is offered, love, points, name, text
    ("1", None, "0", 0, "プルマベッチ装置",
     "食べ物を女の子に変える、ふしぎな装置。"),
    ("2", 100, "1000", 10, "プルマベッチ装置・改",
     "ボタンを押しやすく改造。\nタップで2ラブ！"),
    ("5", 500, "50000", 30, "プルマベッチ装置・真",
     "愛情タンクを増設。\nタップで5ラブ！"),
    ("10", 2000, "2000000", 50, "プルマベッチ装置・極",
     "ハート型のアンテナつき。\nタップで10ラブ！"),
    ("20", None, "0", 0, "ネオ・プルマベッチ装置",
     "転生の力で生まれ変わった装置。\nタップで20ラブ！"),
    ("50", None, "0", 0, "ネオ・プルマベッチ装置・改",
     "二度目の転生でさらに強く。\nタップで50ラブ！"),
    ("100", None, "0", 0, "ネオ・プルマベッチ装置・真",
     "三度目の転生で輝きが増した。\nタップで100ラブ！"),
    ("200", None, "0", 0, "ネオ・プルマベッチ装置・極",
     "最強の装置。これ以上はない！\nタップで200ラブ！"),
]


def production_section():
    sec = {
        "dialog_text1": "開放価格：%s",
        "dialog_text2": "装置を%d回タップすると\n開放できるよ！",
    }
    for level, (value, unlock, release, price, name, text) in enumerate(PRODUCTION, 1):
        e = {"value": value, "release": release, "price": price, "name": name,
             "dialog_text": text}
        if unlock is not None:
            e["unlock"] = unlock
        sec[str(level)] = e
    return sec


# --- shop items --------------------------------------------------------------
def item_section():
    cls = {
        "mag": 1.5,
        "dialog_text1": "%sがLv2に進化すると\n買えるようになるよ！",
        "dialog_text2": "価格：%s",
        "dialog_text3": "%sの生み出す%sが\nずっと%.1f倍になる！",
    }
    for n, row in enumerate(CLASSES, start=1):
        cls[str(n)] = {"name": row[5], "release": str(base_price(n) * 50), "price": 20}

    boost_text = "%sの生産が%d分間\n%.1f倍になるよ！\n所持数：%d個"
    # The remaining time fits the share badge and the 180-wide slot above a boost.
    boost = {"common_text": "%d分%d秒"}
    for bid, name, mag, minutes, price, label in [
        ("1", "ときめきブースト", 2.0, 30, 5, "2倍・30分"),
        ("2", "ドキドキブースト", 3.0, 30, 10, "3倍・30分"),
        ("3", "ラブラブブースト", 5.0, 60, 20, "5倍・60分"),
    ]:
        boost[bid] = {"name": name, "label": label, "path": "boost%02d.png" % int(bid),
                      "price": price, "effect_time": minutes, "effect_mag": mag,
                      "dialog_text": boost_text}
    boost["99"] = {"name": "シェアブースト", "label": "シェア", "path": "boost99.png",
                   "price": 0, "effect_time": 10, "effect_mag": 2.0,
                   "dialog_text": "シェアすると%d分間\n%sの生産が%.1f倍に！"}

    charges = {"dialog_text": "%s秒分（%d分）の愛情を\nいますぐ受け取れるよ！\n"
                              "もらえる量：%s\n所持数：%d個"}
    for cid, name, value, price, label in [
        ("1", "愛情のしずく", 60, 2, "1分ぶん"),
        ("2", "愛情のつぼみ", 600, 5, "10分ぶん"),
        ("3", "愛情のはなたば", 3600, 15, "60分ぶん"),
        ("4", "愛情のいずみ", 21600, 50, "6時間ぶん"),
    ]:
        charges[cid] = {"name": name, "label": label, "path": "charges%02d.png" % int(cid),
                        "value": value, "price": price}

    defense = {"1": {"name": "カビ防止剤", "price": 3, "limit": 10,
                     "path": "defense01.png",
                     # One line: the dialog puts it a line below the price.
                     "dialog_text": "カビを1回ふせぐよ！ 所持数：%d個"}}
    return {"class": cls, "boost": boost, "charges": charges, "defense": defense}


# --- in-scene story scenes ----------------------------------------------------
# Pictures are children of the scenario layout named "chara%02d_lv%02d"
# (class, level 2 or 4) and "hakase" (the device's inventor).
# Sound numbers: music 2 (scenes), 3 (a sweet scene); effects 27 sparkle,
# 28 pop, 29 heartbeat (looped), 31 door.
SE_SPARKLE, SE_POP, SE_HEART, SE_DOOR, BGM_SWEET = 27, 28, 29, 31, 3

# (girl name at 2, at 4, line at 2 a, line at 2 b, line at 4 a, line at 4 b)
SCENE_LINES = [
    ("むすび", "あれ？わたし、おにぎりだったはずなのに…",
     "たくさん愛情をくれたら、\nもっと素敵になれるかも？",
     "…ずっと、そばにいてもいい？", "なーんてね！\nこれからもよろしくっ！"),
    ("たまき", "ふわぁ…ここ、どこ？\nたまごの殻の中じゃない…",
     "あのね、甘いのが好きなの。\nあなたも甘い？",
     "毎朝ね、あなたのお弁当を\nつくる夢を見たの。", "夢じゃなくて、\nほんとにしちゃおっか！"),
    ("ぷりむ", "ぷるんっ！\nはじめまして、ぷりむです！",
     "ゆらさないでね？\nくずれちゃうから！",
     "甘いだけじゃ、\nものたりないでしょ？", "ほろにがいのも、\nぜんぶわたしだよ。"),
    ("いちか", "う、うう…\nそんなに見ないで…！",
     "顔が赤いのは、\nいちごだからだもん！",
     "あなたのお姫様に、\nなってもいい…？", "…ちゃんと、\n守ってね？"),
    ("めろん", "焼きたてだよー！\nいい匂いでしょ？",
     "さくさくの皮がじまんなの！",
     "あなたといると、\nいつもぽかぽか。", "幸せ、半分こしよ！"),
    ("あんこ", "ぴちぴち！\n泳ぎたい気分！",
     "頭から食べる派？\nしっぽから食べる派？",
     "わたしの中身、\nぜんぶあなたの好きなもので\nできてるんだよ。", "…ちょっと甘すぎた？"),
    ("りんね", "くるくる～っ！\nまわるの楽しい！",
     "穴のむこうから、\nあなたが見えるよ。",
     "まあるい輪っかみたいに、\nずっと続いたらいいな。", "はい、指輪のかわり！"),
    ("ひなた", "ふわっふわでしょ？\nさわってみる？",
     "ケチャップでなに描こうかな？",
     "見て！ハートを描いたの。", "もちろん、\nあなたへのハートだよ！"),
    ("くりむ", "ごきげんよう。\nくりむと申しますわ。",
     "いちごは最後に\n食べる派ですの。",
     "毎日があなたとの\nお祝いの日ですわ。", "ろうそくの火、\nいっしょに消しましょう？"),
    ("めんま", "へいらっしゃい！\n…って、あれ？",
     "熱いうちに、\nあたしを見てよね！",
     "あんたへの気持ち、\nこってり濃いめだよ。", "替え玉、いる？"),
    ("さくら", "いらっしゃいませ。\n本日のおすすめは、わたしです。",
     "わさび、抜きにしますか？",
     "あなたの隣のお席、\nずっと空けておきますね。", "…ご予約、ありがとうございます。"),
    ("ロゼ", "焼き加減？\nもちろんミディアムレアよ。",
     "あなた、なかなか\nいい目をしているわね。",
     "あなたの心、\nわたしがいただくわ。", "…レアのまま、\nね。"),
]


def scene_level2(n):
    girl, a, b = SCENE_LINES[n - 1][0], SCENE_LINES[n - 1][1], SCENE_LINES[n - 1][2]
    img = "chara%02d_lv02" % n
    lines = [
        {"AllFade": False, "playSeId": SE_SPARKLE,
         "contents": "（装置がまぶしく光った…！）"},
        {"leftCharacter": {"image": img, "actionId": 1}, "name": girl, "contents": a},
        {"name": "俺", "grayout": False, "contents": "き、君は…\nさっきの%s！？" % CLASSES[n - 1][1]},
        {"leftCharacter": {"image": img, "actionId": 5}, "grayout": True, "playSeId": SE_POP,
         "name": girl, "contents": b},
        {"leftCharacter": {"image": img, "actionId": 4}, "name": girl,
         "contents": "これからよろしくね！", "finished": True},
    ]
    if n == 1:
        # The first scene of the game: the inventor drops by.
        lines = [
            {"AllFade": False, "playSeId": SE_SPARKLE,
             "contents": "（装置がまぶしく光った…！）"},
            {"leftCharacter": {"image": img, "actionId": 1}, "name": girl, "contents": a},
            {"playSeId": SE_DOOR, "playSeId2": SE_POP,
             "rightCharacter": {"image": "hakase", "actionId": 8}, "grayout": False,
             "name": "博士", "contents": "ほっほっほ。\n装置はちゃんと動いたようじゃな。"},
            {"rightCharacter": {"image": "hakase", "actionId": 4}, "grayout": False,
             "name": "博士", "contents": "愛情をこめてタップすれば、\n彼女はもっと輝くぞい。"},
            {"rightCharacter": {"image": "hakase", "actionId": 2}, "grayout": True,
             "leftCharacter": {"image": img, "actionId": 6}, "name": girl, "contents": b},
            {"leftCharacter": {"image": img, "actionId": 4}, "name": girl,
             "contents": "これからよろしくね！", "finished": True},
        ]
    return lines


def scene_level4(n):
    girl4 = CLASSES[n - 1][4]
    c, d = SCENE_LINES[n - 1][3], SCENE_LINES[n - 1][4]
    img = "chara%02d_lv04" % n
    return [
        {"AllFade": True, "playBgmId": BGM_SWEET, "mousou": True,
         "leftCharacter": {"image": img, "actionId": 1},
         "contents": "（%sの姿がまぶしい…\nこれは、夢…？）" % SCENE_LINES[n - 1][0]},
        {"leftCharacter": {"image": img, "actionId": 4}, "grayout": True,
         "onTextBoxFade": {"naishin": True}, "name": girl4, "contents": c},
        {"playLoopSeId": SE_HEART, "grayout": False, "name": "俺",
         "onTextBoxFade": {"blackFade": True}, "contents": "（胸のドキドキが止まらない…！）"},
        {"stopSeId": SE_HEART, "stopBgm": True, "mousou": False,
         "onTextBoxFade": {"whiteFade": False}, "contents": "……"},
        {"leftCharacter": {"image": img, "actionId": 7}, "onTextBoxFade": {"white": True},
         "playSeId": SE_POP, "grayout": True, "name": girl4, "contents": d},
        {"leftCharacter": {"image": img, "actionId": 11}, "onTextBoxFade": {"black": True},
         "name": girl4, "contents": "だいすきだよ！", "finished": True},
    ]


def scenario_section():
    sec = {}
    for n in range(1, 13):
        sec[str(n)] = {
            "2": {str(i): line for i, line in enumerate(scene_level2(n), 1)},
            "4": {str(i): line for i, line in enumerate(scene_level4(n), 1)},
        }
    return sec


# --- cut-scenes ----------------------------------------------------------------
def narration(text):
    return {"remove": True, "content": text, "show01": True}


def chat(text, left):
    return {"content": text, "show02": {"lineItem": left}}


PROLOGUE = [
    narration("ひとり暮らしを始めて、\nもうすぐ一年。"),
    narration("今日もコンビニのおにぎりが\n晩ごはん。"),
    narration("「はぁ…彼女がほしい…」"),
    narration("そんなことを考えていた、\nそのとき——"),
    narration("スマホが鳴った。"),
    narration("友だちのタクミから\nメッセージだ。"),
    chat("おーい、起きてるか？", True),                 # step 7, message 1
    narration("なんだろう、こんな時間に。"),
    chat("起きてるけど、どうした？", False),             # step 9
    chat("すごい機械を手に入れたんだ", True),
    chat("食べ物を女の子に変える装置！", True),
    chat("は？なにそれ", False),
    chat("プルマベッチ装置っていうんだ", True),
    chat("お前んちに送っといたから！", True),
    chat("ちょ、勝手に…！", False),                      # step 15, message 8
    narration("返事はもう来なかった。"),
    narration("ピンポーン♪"),
    narration("玄関には、大きな箱がひとつ。"),
    narration("中には、ふしぎな機械と\n一枚の説明書。"),
    narration("『食べ物を入れて、\n愛情をこめてタップ』"),
    narration("…ためしに、\nおにぎりを入れてみる。"),
    narration("装置がまぶしく光って——"),
    narration("そこに立っていたのは、\n女の子だった。"),
    narration("こうして、\n俺と彼女たちの毎日が始まった。"),
]

ENDING = [
    narration("暴れていた装置が、\nようやく静かになった。"),
    narration("彼女たちも、\nみんな無事みたいだ。"),
    narration("スマホが鳴った。\nタクミからだ。"),
    chat("装置、大丈夫だったか？", True),               # step 4, message 1
    chat("なんとかな。みんな無事だよ", False),
    chat("実はあの装置、まだ試作品でさ", True),
    chat("一度リセットすると、\nもっと強くなるらしい", True),
    chat("リセット？", False),
    chat("転生ってやつ！", True),
    chat("…考えとく", False),
    chat("彼女たちによろしくな！", True),               # step 11, message 8
    narration("ピンポーン♪\n…また新しい箱が届いたみたいだ。"),
]

TRUE_ENDING = [
    "十二人の彼女たちが、\n装置の前に集まった。",
    "装置から、\n赤い炎が吹き上がる！",
    "「みんな、力を合わせて！」",
    "炎が、ゆっくりと消えていく…",
    "静けさの中で、\n装置が最後の光を放った。",
    "光の中から、声が聞こえる。",
    "『たくさんの愛情を、\nありがとう』",
    "それは、装置そのものの声だった。",
    "『もう、わたしの役目はおしまい』",
    "『これからは、\nあなたたちの力で』",
    "装置は、ちいさなおにぎりに\n姿を変えた。",
    "むすびが、そっとそれを手に取る。",
    "「…おかえりなさい」",
    "みんなの笑い声が、\n部屋いっぱいに広がった。",
    "季節がめぐり、春が来た。",
    "あんこは、\nたいやきの屋台を始めた。",
    "めんまは、\nラーメン屋の看板娘に。",
    "くりむは、\nパティシエを目指している。",
    "ロゼは、なぜか\n格闘技を始めた。",
    "それぞれの毎日が、\nきらきらと続いていく。",
    "そして、俺はというと——",
    "今日も、\n十二人分のお弁当を作っている。",
    "「いただきまーす！」",
    "……",
    "ふと見ると、\n冷蔵庫のプリンが光っていた。",
    "「…え？」",
    "どうやら、俺たちの毎日は",
    "まだまだ終わらないらしい。",
    "おしまい",
    "遊んでくれて、ありがとう！",
]

CREDITS = ("プルマベッチ装置2\n\n"
           "企画・シナリオ\nプルマベッチ制作チーム\n\n"
           "プログラム\nプルマベッチ制作チーム\n\n"
           "グラフィック\nプルマベッチ制作チーム\n\n"
           "音楽・効果音\nプルマベッチ制作チーム（仮素材）\n\n"
           "Special Thanks\n遊んでくれたあなた")


def steps(items):
    return {str(i): item for i, item in enumerate(items, 1)}


def settings():
    return {
        "common": {"unit": "ラブ", "unit_power": "ラブ", "class_unit": "人"},
        "dialog": {
            "heart_confirm": "ハートを使って購入しますか？",
            "movie": "動画を見ると\n%d秒分の愛情\n%sラブをプレゼント！",
            "movie_gift": 600,
            "movie_res": "動画を見てくれてありがとう！\n%sをゲットしました！",
            "fernLoop": "開発チームのほかのゲームも\nストアで見てみませんか？",
            "plumet1": "シリーズ前作も\nストアで見てみませんか？",
            "reincarnation_header": "転生しますか？",
            "reincarnation_center1": "今のラブや彼女たちとお別れして\n最初からやり直します。\n"
                                     "お迎えできる種類が増えて、\n生産力がずっと1割アップ！",
            "reincarnation_center2": "すべての彼女と結ばれたあなたへ。\n"
                                     "もう一度、はじめから恋をしますか？\n生産力はずっと1割アップ！",
            "reincarnation_red": "※ラブ・彼女・進化・アイテムは\nリセットされます",
            "review": "レビューを書いてくれたら\nハートを10個プレゼント！%s",
            "review_review": "レビューする",
            "review_res_text": "応援ありがとう！\n（お礼のハートは1回だけだよ）",
            "charges_res_text": "ラブがどっさり増えたよ！",
            "attack_item": "今はカビ防止剤を買えないみたい…",
        },
        "classes": classes_section(),
        "production": production_section(),
        "item": item_section(),
        "shop": {
            "heading01": "ショップ",
            "heading02": "ブースト・増殖アイテム",
            "heading03": "カビ防止剤",
            "defense": "所持数：%d個",
            "defense_limit": "（最大%d個まで持てるよ）",
        },
        "record": {
            "heading01": "転生",
            "heading02": "サウンド",
            "heading03": "カビ襲撃の記録",
            "heading04": "コンプリート",
            "complete": {"list": "進化", "door": "装置", "item": "アイテム"},
            "limit": {"door": "8", "item": "12"},
            "status": {str(i): t for i, t in enumerate([
                "累計ラブ", "最高所持ラブ", "タップで得たラブ", "タップ回数", "カビ襲撃回数",
                "カビ撃退回数", "防止剤で防いだ回数", "カビに奪われたラブ", "転生回数",
                "転生ボーナス"], 1)},
        },
        "story": {"heading01": "ストーリー"},
        # Addresses: the share texts' short link and the app store pages.
        "url": {
            "share_link": "https://pluma.example/app",
            "store": "https://play.google.com",
            "developer_id": "FernLoop",
            "plumet_package": "jp.fernloop.plumet",
            # This app's own package: the shop's review button opens its store page.
            "app_package": "jp.purumabecchi.game",
            # The sticker set's page in the LINE sticker store.
            "line_sticker": "https://store.line.me/stickershop/product/0/ja",
        },
        "tutorial": {"dialog_text%d" % i: t for i, t in enumerate([
            "ようこそ！\nプルマベッチ装置で\n食べ物を女の子に変えちゃおう！",
            "まずは最初の彼女をお迎えしよう！\n下のボタンをタップしてね。",
            "彼女がやってきた！\n次は装置をタップして\nラブを集めよう！",
            "いい調子！\n彼女たちも毎秒ラブを\n生み出してくれるよ。",
            "ラブがたまったら進化させよう！\n下の「クラス」タブへGO！",
            "進化おめでとう！\n進化した彼女は、\nもっとラブを生み出すよ。",
            "ときどきカビが襲ってくるよ！\nタップして追い払おう！",
            "チュートリアルはおしまい！\nお祝いに1500ラブをプレゼント！",
            "ヒミツのページ…\nここは見られないはず！",
            "エンディングおめでとう！\n転生して、もう一度\n彼女たちに会いに行こう！",
        ], 1)},
        "scenario": scenario_section(),
        "prologue": {"scenario": steps(PROLOGUE)},
        "ending": {"scenario": steps(ENDING)},
        "trueEnding": {"scenario": steps([narration(t) for t in TRUE_ENDING]),
                       "credits": CREDITS},
    }


def main():
    data = plistlib.dumps(settings(), fmt=plistlib.FMT_XML, sort_keys=True)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "wb") as f:
        f.write(data)
    print("wrote", os.path.relpath(OUT, ROOT), len(data), "bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
