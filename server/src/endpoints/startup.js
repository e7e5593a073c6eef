// The eight calls of the client's start-up chain. The three cross-promotion
// calls also answer on the paths of the iOS build of the client.
import { base64Field, memberIdField, rawField } from './fields.js';

export function startupRoutes({ settings, members, catalogue, promotions, pictureUrl }) {
  const ok = (body) => ({ result: 1, ...body });
  const ownPackage = settings.packageName;

  const appsNum = () => ok({ AppsNum: promotions.apps(pictureUrl, ownPackage).length });
  const apps = (fields) => ok({ List: promotions.apps(pictureUrl, base64Field(fields, 'PackageName')) });
  const appsAds = (fields) => ok({ List: promotions.ads(pictureUrl, base64Field(fields, 'PackageName')) });
  const appsAdsDialog = (fields) => ok({ List: promotions.adsDialog(pictureUrl, base64Field(fields, 'PackageName')) });

  return {
    'Apps/AppsNum.jsp': appsNum,
    'Apps/IOS_AppsNum.jsp': appsNum,
    'Apps/Apps.jsp': apps,
    'Apps/IOS_Apps.jsp': apps,

    'Bright/Leaf/MemberInfo.jsp': (fields) => {
      const member = members.findOrCreate(memberIdField(fields));
      return ok({ NickName: member.nickname, Coin: member.coin, CurStage: member.curStage, Score: member.score });
    },

    'Bright/Leaf/Info.jsp': () => ok({ ...settings.info }),

    // The one start-up call whose package name is sent as it is, not in Base64.
    'Start/Start.jsp': (fields) => {
      rawField(fields, 'PackageName');
      return ok({ ...settings.start });
    },

    'AppsADS/AppsADS.jsp': appsAds,
    'AppsADS/IOS_AppsADS.jsp': appsAds,
    'AppsADS/AppsADSDialog.jsp': appsAdsDialog,
    'AppsADS/IOS_AppsADSDialog.jsp': appsAdsDialog,

    'Multi/Bright/Leaf/QList.jsp': () => ok({ ListArray: catalogue.listArray() }),
  };
}
